#!/bin/bash
# code_editor in an 80x25 tmux pane: with no "code.gec", two codes typed then RETOUR MENU
# write the file talvine reads; Home and End do nothing in its fields; a second run reads
# the file whole and Esc ends it without a change; a backup that cannot be made is said on
# the error stream.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme PROGRAMME code_editor

dossier="$WORK"
attendu="$dossier/attendu"
printf '000000002\r\nAA       \r\nZYQ      \r\n' >"$attendu"

tm_start
tm_run "cd '$dossier' && clear && '$PROGRAMME'; echo \"fin=\$?\""

tm_wait_for "Code 1 (9 Caracts Max)"
tm_expect_line_match 24 "Edition des Codes Compta\\." "no title on line 24"
tm_type "aa"
tm_keys Enter
tm_wait_for "Code 2 (9 Caracts Max)"

# With Home and End ignored, q Left End z Home y gives zyq (yqz if they moved the cursor).
tm_type "q"
tm_keys Left End
tm_type "z"
tm_keys Home
tm_type "y"
tm_wait_for "zyq"
tm_keys Enter
tm_wait_for "Code 3 (9 Caracts Max)"
tm_keys Escape

tm_wait_for "RETOUR MENU"
# The pane drops trailing blanks.
tm_expect_line_match 1 '^AA( |$)' "AA is not the first code shown"
tm_expect_line_match 2 '^ZYQ( |$)' "ZYQ is not the second code shown"
tm_keys Left
tm_keys Enter
tm_wait_for "fin=0"
cmp -s "$attendu" "$dossier/code.gec" || {
    od -c "$dossier/code.gec" >&2
    tm_fail "code.gec is not the file talvine reads"
}
[ ! -e "$dossier/code.gec.tmp" ] || tm_fail "the temporary file was left behind"

# A second run reads the file whole; Esc ends it and leaves the file as it was.
tm_run "clear && '$PROGRAMME'; echo \"fin=\$?\""
tm_wait_for "RETOUR MENU"
tm_expect_line_match 2 '^ZYQ( |$)' "the last code was not read"
tm_keys Escape
tm_wait_for "fin=0"
cmp -s "$attendu" "$dossier/code.gec" || tm_fail "Esc changed code.gec"

# A backup that cannot be made (its folder's name taken by a file): the codes are saved all
# the same, and the screen being gone, the standard error stream says so.
printf 'pas un dossier\n' >"$dossier/sauvegardes"
tm_run "clear && '$PROGRAMME' 2>'$dossier/erreurs'; echo \"fin=\$?\""
tm_wait_for "RETOUR MENU"
tm_keys Left
tm_keys Enter
tm_wait_for "fin=0"
printf 'Sauvegarde impossible : code.gec\n' | cmp -s - "$dossier/erreurs" ||
    tm_fail "the failed backup is not on the error stream: $(cat "$dossier/erreurs")"
cmp -s "$attendu" "$dossier/code.gec" || tm_fail "the codes were not saved"
echo "ok"
