#!/bin/bash
# talvine in an 80x25 tmux pane on an account made beforehand: three entries recorded (two
# debits, one credit), the cheque marked, the amount of the first debit modified, FIN; then the
# files read from outside, the two balances of the header checked against the sums of the
# entries, and a second start showing those same balances.
set -u
BUILD="${1:?usage: une_fiche_test.sh BUILD_FOLDER}"
TALVINE="$(cd "$BUILD" && pwd)/talvine"
[ -x "$TALVINE" ] || { echo "FAIL: $TALVINE is not built" >&2; exit 1; }
command -v python3 >/dev/null || { echo "FAIL: python3 is needed to read the files" >&2; exit 1; }
. "$(dirname "$0")/tmux_lib.sh" || { echo "FAIL: tmux_lib.sh not found" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'tm_cleanup; rm -rf "$WORK"' EXIT
mkdir "$WORK/compte"

# The codes, the pointer file and an empty account: opening balances 1000.00, working date
# 5 March 2026.
python3 - "$WORK" <<'EOF' || { echo "FAIL: the account could not be made" >&2; exit 1; }
import datetime, struct, sys, os
os.chdir(sys.argv[1])
def julien(j, m, a):
    return datetime.date(a, m, j).toordinal() + 1721425
open("code.gec", "wb").write(b"000000002\r\n601      \r\nALIM     \r\n")
open("fichier", "wb").write(b"compte\\ABC.cpt\r\n")
mille = struct.pack("<ihb", 1000, 0, 1)
entete = (b"E2E".ljust(13, b"\0") + struct.pack("<Ihh", julien(1, 3, 2026), 1, 0) + mille * 4
          + struct.pack("<IiIh", julien(5, 3, 2026), 0, julien(1, 3, 2026), 0) + b"\0" * 30)
assert len(entete) == 93
open("compte/ABC.cpt", "wb").write(entete)
EOF

# tm_expect_line N TEXT: line N of the pane is TEXT (the pane drops trailing blanks).
# The date entry with the working date: day, month, year as offered.
date_offerte() {
    tm_wait_for "Jour (2 caract. max.)"
    tm_keys Enter
    tm_wait_for "Mois (2 caract. max.)"
    tm_keys Enter
    tm_wait_for "Année (4 caract. max.)"
    tm_keys Enter
}
# record TYPE_KEYS LABEL AMOUNT CODE: the rest of a debit or credit after its date.
record() {
    tm_wait_for "Type de paiement"
    # shellcheck disable=SC2086
    tm_keys $1 Enter
    if [ -n "${5:-}" ]; then
        tm_wait_for "N° de chèque"
        tm_type "$5" && tm_keys Enter
    fi
    tm_wait_for "Objet (29 Caracts. max.)"
    tm_type "$2" && tm_keys Enter
    tm_wait_match "^(Débit|Crédit) "
    tm_type "$3" && tm_keys Enter
    tm_wait_for "Code compta. (9 Caracts. max.)"
    tm_type "$4" && tm_keys Enter
}

tm_start
tm_run "cd '$WORK' && TALVINE_IMPRIMANTE='$WORK/imprimante.prn' '$TALVINE'; echo \"STATUS=\$?\""
tm_wait_for "TALVINE 10.0b2"
tm_expect_line 15 "TALVINE 10.0b2         SOLDE BANQUE:       1000.00    SOLDE REEL:       1000.00"

# DEBIT by card, CREDIT by card, DEBIT by cheque.
tm_keys Enter
date_offerte
record Right COURSES 45.20 alim
tm_wait_for "SOLDE REEL:        954.80"
tm_keys Right Enter
date_offerte
record "" SALAIRE 1500 601
tm_wait_for "SOLDE REEL:       2454.80"
tm_keys Left Enter
date_offerte
record Left LOYER 600 601 1234567
tm_wait_for "SOLDE REEL:       1854.80"
tm_expect_line 13 "   3 05/03 01234567 LOYER                                -600.00 601"

# MARQUAGE of entry 3, the cheque, by its number (the default, the last entry).
tm_keys Right Right Enter
tm_wait_for "Choisissez le moyen d'identification"
tm_keys Enter
tm_wait_for "N. D'ENREGISTREMENT"
tm_keys Enter
tm_wait_for "Entrez la date du marquage"
date_offerte
tm_wait_for "Marquage effectué"
tm_wait_for "SOLDE BANQUE:        400.00"
tm_expect_line 13 "   3 05/03 01234567 LOYER                                -600.00 601       05/03"

# MODIFICATION of entry 1: its debit becomes 50.00.
tm_keys Right Enter
tm_wait_for "DONNEE TALVINE"
tm_keys Enter
tm_wait_for "Choisissez le moyen d'identification"
tm_keys Enter
tm_wait_for "N. D'ENREGISTREMENT"
tm_keys DC DC DC DC
tm_type 1 && tm_keys Enter
tm_wait_for "Est-ce la bonne fiche (O/N)"
tm_type O && tm_keys Enter
tm_wait_for "RETOUR MENU"
tm_keys Down Enter
tm_wait_for "Modification de"
for _ in $(seq 14); do tm_keys DC; done
tm_type 50 && tm_keys Enter
tm_wait_for "RETOUR MENU"
tm_keys Enter
tm_wait_for "SOLDE REEL:       1850.00"
tm_expect_line 11 "   1 05/03 CB.      COURSES                               -50.00 ALIM"
tm_expect_line 15 "TALVINE 10.0b2         SOLDE BANQUE:        400.00    SOLDE REEL:       1850.00"

# FIN without the statement.
tm_keys Down Enter
tm_wait_for "Voulez-vous vraiment quitter (O/N) ?"
tm_type O
tm_wait_for "Voulez-vous imprimer l'état (O/N) ?"
tm_type N
tm_wait_match "^STATUS=[0-9]+$"
[ "$(tm_screen | grep '^STATUS=')" = "STATUS=0" ] || tm_fail "talvine did not end with status 0"

# The balances of the header against the sums of the entries, computed here; the status
# line talvine should show at its next start.
STATUS_LINE=$(python3 - "$WORK" <<'EOF'
import struct, sys, os
os.chdir(sys.argv[1])
cpt = open("compte/ABC.cpt", "rb").read()
def montant(octets, offset):
    francs, centimes, valide = struct.unpack_from("<ihb", octets, offset)
    if valide != 1:
        sys.exit(f"amount at {offset} not valid")
    return francs * 100 + centimes
suivant = struct.unpack_from("<h", cpt, 17)[0]
if suivant != 4 or len(cpt) != 93 + 3 * 60:
    sys.exit(f"suivant {suivant}, {len(cpt)} bytes")
banque, reel = montant(cpt, 21), montant(cpt, 28)
banque_init, reel_init = montant(cpt, 35), montant(cpt, 42)
tous = marques = 0
libelles = []
for n in range(3):
    fiche = cpt[93 + 60 * n:153 + 60 * n]
    m = montant(fiche, 39)
    tous += m
    (marquage,) = struct.unpack_from("<I", fiche, 56)
    if marquage != 2440588:  # 1 January 1970: not marked
        marques += m
    libelles.append((fiche[9:39].split(b"\0")[0].decode("cp437"), m, marquage != 2440588))
if libelles != [("COURSES", -5000, False), ("SALAIRE", 150000, False), ("LOYER", -60000, True)]:
    sys.exit(f"entries {libelles}")
if reel != reel_init + tous or banque != banque_init + marques:
    sys.exit(f"real {reel} bank {banque}: the entries give {reel_init + tous} and "
             f"{banque_init + marques}")
def texte(centimes):
    return f"{centimes // 100}.{centimes % 100:02d}".rjust(13)
print(f"TALVINE 10.0b2         SOLDE BANQUE: {texte(banque)}    SOLDE REEL: {texte(reel)}")
EOF
) || tm_fail "the account file is wrong: $STATUS_LINE"

# The next start shows those balances.
tm_run "clear; cd '$WORK' && TALVINE_IMPRIMANTE='$WORK/imprimante.prn' '$TALVINE'; echo \"STATUS=\$?\""
tm_wait_for "TALVINE 10.0b2"
tm_expect_line 15 "$STATUS_LINE"
tm_expect_line 15 "TALVINE 10.0b2         SOLDE BANQUE:        400.00    SOLDE REEL:       1850.00"
tm_keys Left Enter
tm_wait_for "Voulez-vous vraiment quitter (O/N) ?"
tm_type O
tm_wait_for "Voulez-vous imprimer l'état (O/N) ?"
tm_type N
tm_wait_match "^STATUS=[0-9]+$"
[ "$(tm_screen | grep '^STATUS=')" = "STATUS=0" ] || tm_fail "the second run did not end with status 0"
echo "PASS"
