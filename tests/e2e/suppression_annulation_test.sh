#!/bin/bash
# talvine in an 80x25 tmux pane: a bill recorded twice by mistake, the duplicate found by its
# label (OBJET, in other letter case), deleted from MODIFICATION with Del, the deletion undone
# with F4, and deleted again; F1 shows the help and gives the screen back. Then the file read
# from outside: two entries, in order, and both balances adding up.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

# The codes, the pointer file and an empty account: opening balances 1000.00, working date
# 5 March 2026.
e2e_compte_vide E2E 1/3/2026 5/3/2026 601 ALIM

# A debit on the working date: LABEL AMOUNT CODE, the payment type moved by TYPE_KEYS.
debit() {
    tm_keys Enter
    date_offerte
    tm_wait_for "Type de paiement"
    # shellcheck disable=SC2086
    tm_keys ${4:-} Enter
    tm_wait_for "Objet (29 Caracts. max.)"
    tm_type "$1" && tm_keys Enter
    tm_wait_match "^Débit "
    tm_type "$2" && tm_keys Enter
    tm_wait_for "Code compta. (9 Caracts. max.)"
    tm_type "$3" && tm_keys Enter
}
# From DEBIT selected: MODIFICATION, DONNEE TALVINE, the search by OBJET for TEXT (the
# criterion menu moved MOVES), the entry offered accepted, then Del and O.
supprime() {
    tm_keys Right Right Right Enter
    tm_wait_for "DONNEE TALVINE"
    tm_keys Enter
    tm_wait_for "Choisissez le moyen d'identification"
    # shellcheck disable=SC2086
    tm_keys $2 Enter
    tm_wait_match "^Objet "
    tm_type "$1" && tm_keys Enter
    tm_wait_for "Est-ce la bonne fiche (O/N)"
    tm_expect_line 16 "   3 05/03 CB.      Électricité EDF                       -80.00 601"
    tm_type O && tm_keys Enter
    tm_wait_for "Suppr : supprimer cette fiche"
    tm_keys DC
    tm_wait_for "Supprimer cette fiche (O/N)"
    tm_type O && tm_keys Enter
    tm_wait_for "Fiche 3 supprimée : les suivantes remontent d'un numéro"
    tm_wait_for "SOLDE REEL:        874.80"
    tm_keys Left Left Left
}

tm_start
tm_talvine "$WORK" "TALVINE_IMPRIMANTE='$WORK/imprimante.prn'"
tm_wait_for "TALVINE 10.0b2"

debit COURSES 45.20 alim Right
tm_wait_for "SOLDE REEL:        954.80"
debit "Électricité EDF" 80 601
tm_wait_for "SOLDE REEL:        874.80"
debit "Électricité EDF" 80 601
tm_wait_for "SOLDE REEL:        794.80"

# F1 at the main menu: the help, then the screen as it was.
BEFORE=$(tm_screen)
tm_keys F1
tm_wait_for "AIDE : MENU PRINCIPAL"
tm_keys x
tm_wait_for "SOLDE REEL:        794.80"
[ "$(tm_screen)" = "$BEFORE" ] || tm_fail "the screen after the help differs from the one before"

# The duplicate, the newest, found by its label typed without accents in lower case.
supprime "electricite  edf" "Left Right"
tm_expect_line 11 ""
tm_expect_line 12 "   1 05/03 CB.      COURSES                               -45.20 ALIM"
tm_expect_line 13 "   2 05/03 CB.      Électricité EDF                       -80.00 601"

# F4 puts it back.
tm_keys F4
tm_wait_for "Annuler : SUPPRESSION du 05/03/2026 -80.00 Électricité EDF (O/N)"
tm_type O && tm_keys Enter
tm_wait_for "Annulé : SUPPRESSION du 05/03/2026 -80.00 Électricité EDF"
tm_wait_for "SOLDE REEL:        794.80"
tm_expect_line 13 "   3 05/03 CB.      Électricité EDF                       -80.00 601"

# Deleted again: the criterion menu opens on OBJET, chosen last.
supprime "EDF" ""
tm_keys F4
tm_wait_for "Annuler : SUPPRESSION du 05/03/2026 -80.00 Électricité EDF (O/N)"
tm_keys Escape
# Esc leaves the question: the next key goes alone.
for _ in $(seq 100); do tm_screen | grep -q "Annuler :" || break; sleep 0.1; done
tm_screen | grep -q "Annuler :" && tm_fail "Esc did not leave the question"

# FIN without the statement.
tm_keys Left Enter
tm_quitte

RESULT=$(e2e_python - "$WORK" <<'EOF'
import struct, sys, os
from compte_e2e import centimes_a as montant
os.chdir(sys.argv[1])
cpt = open("compte/ABC.cpt", "rb").read()
suivant = struct.unpack_from("<h", cpt, 17)[0]
if suivant != 3 or len(cpt) != 93 + 2 * 60:
    sys.exit(f"suivant {suivant}, {len(cpt)} bytes")
entrees = [(cpt[102 + 60 * n:132 + 60 * n].split(b"\0")[0].decode("cp437"),
            montant(cpt, 132 + 60 * n)) for n in range(2)]
if entrees != [("COURSES", -4520), ("Électricité EDF", -8000)]:
    sys.exit(f"entries {entrees}")
if montant(cpt, 28) != montant(cpt, 42) - 12520 or montant(cpt, 21) != montant(cpt, 35):
    sys.exit("the balances do not add up")
left = [n for n in os.listdir("compte") if ".ann" in n]
if left:
    sys.exit(f"left behind: {left}")
print("ok")
EOF
) || tm_fail "the account file is wrong: $RESULT"
echo "PASS"
