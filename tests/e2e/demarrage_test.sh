#!/bin/bash
# talvine's start in an 80x25 tmux pane when it cannot go on: a terminal that cannot place its
# cursor (TERM=dumb), refused as an unknown one; a codes file there but without the read
# right, said, run as another user than root (for whom every file is readable), nothing
# touched; and at the first "Code 1" of a first start, Esc with no code reaches the editor's
# menu, where Esc ends the program.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine

chmod 755 "$WORK"
mkdir "$WORK/terminal" "$WORK/illisible" "$WORK/premier"

tm_start

# TERM=dumb: the same kind of refusal as an unknown terminal, status 1, no file made.
tm_run "clear; cd '$WORK/terminal' && TERM=dumb '$TALVINE'; echo \"STATUT \$?\""
tm_wait_match '^STATUT [0-9]+$'
tm_expect_line 1 "talvine: terminal sans adressage du curseur (variable TERM)"
tm_expect_line 2 "STATUT 1"
[ -z "$(ls -A "$WORK/terminal")" ] || tm_fail "files made: $(ls -A "$WORK/terminal")"

# code.gec without the read right, for a user who is not root.
if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    printf '000000001\r\nALIM     \r\n' >"$WORK/illisible/code.gec"
    chown -R nobody "$WORK/illisible"
    chmod 200 "$WORK/illisible/code.gec"
    avant=$(cd "$WORK/illisible" && ls -la --time-style=+%s.%N)
    tm_run "clear; cd '$WORK/illisible' && setpriv --reuid=nobody --regid=nogroup --clear-groups '$TALVINE'; echo \"STATUT \$?\""
    tm_wait_match '^STATUT [0-9]+$'
    tm_expect_line 1 "Le fichier code.gec existe mais ne peut pas être lu"
    tm_expect_line 2 "STATUT 1"
    [ "$(cd "$WORK/illisible" && ls -la --time-style=+%s.%N)" = "$avant" ] ||
        tm_fail "the folder changed: $(ls -la "$WORK/illisible")"
else
    echo "FAIL: setpriv and the user nobody are needed" >&2
    exit 1
fi

# The first start: Esc at "Code 1" reaches the menu; Esc there ends without codes.
tm_run "clear; cd '$WORK/premier' && '$TALVINE' 2>erreurs; echo \"STATUT \$?\""
tm_wait_for "Code 1 (9 Caracts Max)"
tm_keys Escape
tm_wait_for "RETOUR MENU"
tm_expect_line 16 "AJOUT               MODIFICATION"
tm_keys Escape
tm_wait_match '^STATUT [0-9]+$'
[ "$(tm_screen | grep '^STATUT')" = "STATUT 1" ] || tm_fail "Esc at the menu: status is not 1"
printf 'Aucun code compta enregistre dans code.gec\n' | cmp -s - "$WORK/premier/erreurs" ||
    tm_fail "standard error held: $(od -c "$WORK/premier/erreurs")"
[ ! -e "$WORK/premier/code.gec" ] || tm_fail "a codes file was written"
echo "PASS"
