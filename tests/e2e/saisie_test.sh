#!/bin/bash
# talvine in an 80x25 tmux pane, typed the way people type: a date that does not exist said
# and asked again with its month and year offered, a cheque number typed over the one
# offered, amounts with thousands separators and a decimal comma, a label with characters
# the screen lacks; then the entries read back from the account file.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

e2e_compte_vide E2E 1/3/2026 5/3/2026 601 ALIM

# rest LABEL AMOUNT CODE: a debit's questions after its cheque number.
rest() {
    tm_wait_for "Objet (29 Caracts. max.)"
    tm_type "$1" && tm_keys Enter
    tm_wait_match "^Débit "
    tm_type "$2" && tm_keys Enter
    tm_wait_for "Code compta. (9 Caracts. max.)"
    tm_type "$3" && tm_keys Enter
}

tm_start
tm_talvine "$WORK" "TALVINE_IMPRIMANTE='$WORK/imprimante.prn'"
tm_wait_for "TALVINE 10.0b2"

# DEBIT: 31/4/26 is said, then the 30th of the month and year just typed.
tm_keys Enter
tm_wait_for "Jour (2 caract. max.)"
tm_type 31 && tm_keys Enter
tm_wait_for "Mois (2 caract. max.)"
tm_type 4 && tm_keys Enter
tm_wait_for "Année (4 caract. max.)"
tm_type 26 && tm_keys Enter
tm_wait_for "Date impossible : 31/04/2026"
tm_expect_line 18 "Mois (2 caract. max.) ══> 04"
tm_expect_line 19 "Année (4 caract. max.) ══> 2026"
tm_type 30 && tm_keys Enter Enter Enter
tm_wait_for "Type de paiement"
tm_keys Enter
tm_wait_for "N° de chèque"
tm_type 8412308 && tm_keys Enter
rest "L’été — Œuf 5€" "1 234,56" 601
tm_wait_for "SOLDE REEL:       -234.56"

# A second cheque: 77 typed over the 08412309 offered.
tm_keys Enter
date_offerte
tm_wait_for "Type de paiement"
tm_keys Enter
tm_wait_for "N° de chèque ══> 08412309"
tm_type 77 && tm_keys Enter
rest "LOYER" "2.000,5" 601
tm_wait_for "SOLDE REEL:      -2235.06"
tm_screen | grep -qF "   1 30/04 08412308 L'été - OEuf 5EUR" || tm_fail "the first entry's line"
tm_screen | grep -qF "   2 30/04 00000077 LOYER" || tm_fail "the second entry's line"

tm_keys Left Enter
tm_quitte

RESULT=$(e2e_python - "$WORK" <<'PY'
import struct, sys, os
from compte_e2e import centimes_a as montant
os.chdir(sys.argv[1])
cpt = open("compte/ABC.cpt", "rb").read()
entrees = [(struct.unpack_from("<i", cpt, 97 + 60 * n)[0],
            cpt[102 + 60 * n:132 + 60 * n].split(b"\0")[0],
            montant(cpt, 132 + 60 * n)) for n in range(2)]
voulues = [(8412308, b"L'\x82t\x82 - OEuf 5EUR", -123456), (77, b"LOYER", -200050)]
if entrees != voulues:
    sys.exit(f"entries {entrees}")
if struct.unpack_from("<i", cpt, 53)[0] != 77:
    sys.exit("the last cheque is not 77")
print("ok")
PY
) || tm_fail "the account file is wrong: $RESULT"
echo "PASS"
