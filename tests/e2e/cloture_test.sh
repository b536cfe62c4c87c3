#!/bin/bash
# CLOTURE and the search in every account in talvine itself, in an 80x25 tmux pane: F9 at
# FICHIER closes 2025 of the account into its archive (both files read back), then R in
# COMPTES finds a label in the account, its archive and a savings account, newest first, and
# Enter opens the archive on the entry chosen.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

mkdir "$WORK/compte"

# ABC, worked on 24/12/2026: two marked entries of 2025, an outstanding cheque of 2025, a
# transfer to the savings account in 2026. LIVRET holds the credit side of both transfers.
e2e_python - "$WORK" <<'EOF' || { echo "FAIL: the accounts could not be made" >&2; exit 1; }
import sys, os
from compte_e2e import NON_MARQUEE, codes, entete, fiche, julien
os.chdir(sys.argv[1])
open("code.gec", "wb").write(codes(b"601", b"EPARGNE"))
open("fichier", "wb").write(b"compte\\ABC.cpt\r\n")
def compte(nom, numero, entrees):
    reel = 100000 + sum(e[2] for e in entrees)
    banque = 100000 + sum(e[2] for e in entrees if e[4])
    with open(nom, "wb") as f:
        f.write(entete(numero, julien(1, 1, 2025), len(entrees) + 1, banque, reel, 100000, 100000,
                       julien(24, 12, 2026), utilisation=julien(24, 12, 2026)))
        for (j, m, a), libelle, centimes, type_paiement, marque in entrees:
            f.write(fiche(julien(j, m, a), 7 if type_paiement == 0x80 else 0, type_paiement,
                          libelle, centimes, b"601      ",
                          julien(*marque) if marque else NON_MARQUEE))
compte("compte/ABC.cpt", b"E2E", [((10, 3, 2025), b"PAIN", -500, 0x81, (12, 3, 2025)),
                                  ((15, 6, 2025), b"EPARGNE", -10000, 0x83, (16, 6, 2025)),
                                  ((20, 11, 2025), b"PLOMBIER", -8000, 0x80, None),
                                  ((5, 2, 2026), b"EPARGNE", -5000, 0x83, (6, 2, 2026))])
compte("compte/LIVRET.cpt", b"LIV", [((15, 6, 2025), b"EPARGNE", 10000, 0x83, None),
                                     ((5, 2, 2026), b"EPARGNE", 5000, 0x83, None)])
EOF

# A line of the matches: file, date, label, the amount ending at column 80.
ligne() {
    printf '  %-13s%s %-*s%s' "$1" "$2" $((80 - 26 - ${#4})) "$3" "$4"
}

# attend_ligne N TEXT: polls the pane until line N reads exactly TEXT.
attend_ligne() {
    local essais=$((TM_TIMEOUT * 20))
    while [ "$essais" -gt 0 ]; do
        [ "$(tm_line "$1")" = "$2" ] && return 0
        sleep 0.05
        essais=$((essais - 1))
    done
    tm_fail "line $1 never read '$2' within ${TM_TIMEOUT} s"
}

tm_start
tm_talvine "$WORK"
tm_wait_for "TALVINE 10.0b2"

# FICHIER, F9: the closing date and the archive's name offered, then O.
tm_keys Left Left Enter
tm_wait_for "F9 : clôturer un exercice"
tm_keys F9
tm_wait_for "CLOTURE : les fiches marquées jusqu'à la date passent dans une archive"
date_offerte
tm_wait_for "Nom de l'archive"
tm_keys Enter
tm_wait_for "2 fiches vers l'archive, 2 restent : clôturer (O/N)"
tm_type O && tm_keys Enter
tm_wait_for "Exercice clôturé : 2 fiches dans compte\\ABC-2025.cpt"

e2e_python - "$WORK" <<'EOF' || tm_fail "the closing did not write both files as it should"
import sys, os, struct
os.chdir(sys.argv[1])
def lit(nom):
    octets = open(nom, "rb").read()
    suivant, = struct.unpack_from("<h", octets, 17)
    def montant(position):
        francs, centimes = struct.unpack_from("<ih", octets, position)
        return francs * 100 + centimes
    fiches = [octets[93 + 60 * i:153 + 60 * i] for i in range(suivant - 1)]
    assert len(octets) == 93 + 60 * len(fiches)
    reel, banque = montant(42), montant(35)
    for f in fiches:
        francs, centimes = struct.unpack_from("<ih", f, 39)
        reel += francs * 100 + centimes
        if struct.unpack_from("<I", f, 56)[0] > 2440952:  # marked: after 31/12/1970
            banque += francs * 100 + centimes
    assert (reel, banque) == (montant(28), montant(21)), nom
    return [f[9:f.index(b"\0", 9)] for f in fiches], montant(42), montant(35)
archive = lit("compte/ABC-2025.cpt")
compte = lit("compte/ABC.cpt")
assert archive == ([b"PAIN", b"EPARGNE"], 100000, 100000), archive
assert compte == ([b"PLOMBIER", b"EPARGNE"], 100000 - 10500, 100000 - 10500), compte
assert not os.path.exists("compte/ABC.cpt.clo")
assert not [n for n in os.listdir("compte") if n.endswith((".jnd", ".nouveau"))], os.listdir("compte")
EOF

# R in COMPTES: "epargne" in the account, its archive and the savings account.
tm_keys F8
tm_wait_for "R : rechercher dans tous les comptes"
tm_wait_for "ABC-2025.cpt"
tm_type r
tm_wait_for "Rechercher dans tous les comptes : (O)bjet ou (M)ontant ?"
tm_type o
tm_wait_for "Objet"
tm_type epargne && tm_keys Enter
tm_wait_for "4 opérations trouvées dans 3 comptes"
tm_expect_line 2 "$(ligne ABC.cpt 05/02/2026 EPARGNE -50.00)"
tm_expect_line 3 "$(ligne LIVRET.cpt 05/02/2026 EPARGNE 50.00)"
tm_expect_line 4 "$(ligne ABC-2025.cpt 15/06/2025 EPARGNE -100.00)"
tm_expect_line 5 "$(ligne LIVRET.cpt 15/06/2025 EPARGNE 100.00)"

# Enter on the archive's entry: the archive opened, the entry offered, O browses around it.
tm_keys Down Down Enter
tm_wait_for "Est-ce la bonne fiche (O/N)"
tm_wait_for "FICHIER compte\\ABC-2025.c"
tm_type O && tm_keys Enter
tm_wait_match "^ +2 15/06 VIR\. +EPARGNE +-100\.00"
# Up shows entry 1 alone on line 13; Esc gives the main view back, both entries above line 14.
tm_keys Up
attend_ligne 12 ""
tm_keys Escape
attend_ligne 12 "   1 10/03 CB.      PAIN                                   -5.00 601       12/03"
[ "$(tr -d '\r\n' <"$WORK/fichier")" = 'compte\ABC-2025.cpt' ] || tm_fail "the pointer file"

# COMPTES: the archive is the current account.
tm_keys F8
tm_wait_for "R : rechercher dans tous les comptes"
tm_expect_line 2 "* ABC-2025.cpt E2E              2 15/06/2025            895.00            895.00"
tm_keys Escape
tm_wait_for " No  DATE    TYPE"

# FIN, no statement.
tm_keys Right Enter
tm_quitte
