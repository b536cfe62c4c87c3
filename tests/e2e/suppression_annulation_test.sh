#!/bin/bash
# talvine in an 80x25 tmux pane: a bill recorded twice by mistake, the duplicate found by its
# label (OBJET, in other letter case), deleted from MODIFICATION with Del, the deletion undone
# with F4, and deleted again; F1 shows the help and gives the screen back. Then the file read
# from outside: two entries, in order, and both balances adding up.
set -u
BUILD="${1:?usage: suppression_annulation_test.sh BUILD_FOLDER}"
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

# A debit on the working date: LABEL AMOUNT CODE, the payment type moved by TYPE_KEYS.
debit() {
    tm_keys Enter
    for part in "Jour (2 caract. max.)" "Mois (2 caract. max.)" "Année (4 caract. max.)"; do
        tm_wait_for "$part"
        tm_keys Enter
    done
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
tm_run "cd '$WORK' && TALVINE_IMPRIMANTE='$WORK/imprimante.prn' '$TALVINE'; echo \"STATUS=\$?\""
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
supprime "electricite  edf" Left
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
tm_wait_for "Voulez-vous vraiment quitter (O/N) ?"
tm_type O
tm_wait_for "Voulez-vous imprimer l'état (O/N) ?"
tm_type N
tm_wait_match "^STATUS=[0-9]+$"
[ "$(tm_screen | grep '^STATUS=')" = "STATUS=0" ] || tm_fail "talvine did not end with status 0"

RESULT=$(python3 - "$WORK" <<'EOF'
import struct, sys, os
os.chdir(sys.argv[1])
cpt = open("compte/ABC.cpt", "rb").read()
def montant(octets, offset):
    francs, centimes, valide = struct.unpack_from("<ihb", octets, offset)
    return francs * 100 + centimes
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
