#!/bin/bash
# talvine in an 80x25 tmux pane on an account made beforehand: three entries recorded (two
# debits, one credit), the cheque marked, the amount of the first debit modified, FIN; then the
# files read from outside, the two balances of the header checked against the sums of the
# entries, and a second start showing those same balances.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

# The codes, the pointer file and an empty account: opening balances 1000.00, working date
# 5 March 2026.
e2e_compte_vide E2E 1/3/2026 5/3/2026 601 ALIM

# tm_expect_line N TEXT: line N of the pane is TEXT (the pane drops trailing blanks).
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
tm_talvine "$WORK" "TALVINE_IMPRIMANTE='$WORK/imprimante.prn'"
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
tm_quitte

# The balances of the header against the sums of the entries, computed here; the status
# line talvine should show at its next start.
STATUS_LINE=$(e2e_python - "$WORK" <<'EOF'
import struct, sys, os
from compte_e2e import NON_MARQUEE, centimes_a as montant
os.chdir(sys.argv[1])
cpt = open("compte/ABC.cpt", "rb").read()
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
    if marquage != NON_MARQUEE:
        marques += m
    libelles.append((fiche[9:39].split(b"\0")[0].decode("cp437"), m, marquage != NON_MARQUEE))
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
tm_talvine "$WORK" "TALVINE_IMPRIMANTE='$WORK/imprimante.prn'"
tm_wait_for "TALVINE 10.0b2"
tm_expect_line 15 "$STATUS_LINE"
tm_expect_line 15 "TALVINE 10.0b2         SOLDE BANQUE:        400.00    SOLDE REEL:       1850.00"
tm_keys Left Enter
tm_quitte
echo "PASS"
