#!/bin/bash
# The real talvine started among hostile files on a real file system, in an 80x25 tmux pane: a
# sparse companion of 5 GB (the catch-up's intention) and links at the temporary names of the
# account and its .aut, one dangling, one to a file outside the data folder. The start reaches
# the main screen and FIN ends it; the links are gone, nothing outside the folder changed, the
# huge file was refused unread and dropped as none of the program's.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3
e2e_exige truncate

e2e_compte_vide E2E 1/3/2026 5/3/2026 601 ALIM
mkdir "$WORK/donnees" "$WORK/dehors"
mv "$WORK/code.gec" "$WORK/fichier" "$WORK/compte" "$WORK/donnees/"
printf 'CIBLE' >"$WORK/dehors/cible"
truncate -s 5G "$WORK/donnees/compte/ABC.cpt.int"
ln -s ../../dehors/vole "$WORK/donnees/compte/ABC.cpt.tmp"
ln -s ../../dehors/cible "$WORK/donnees/compte/ABC.aut.tmp"
compte_avant=$(od -An -tx1 "$WORK/donnees/compte/ABC.cpt")

tm_start
tm_talvine "$WORK/donnees"
tm_wait_for "TALVINE 10.0b2"
tm_expect_line 15 "TALVINE 10.0b2         SOLDE BANQUE:       1000.00    SOLDE REEL:       1000.00"
tm_keys Left Enter
tm_quitte

[ "$(ls -A "$WORK/dehors")" = "cible" ] || tm_fail "files made outside: $(ls -A "$WORK/dehors")"
[ "$(cat "$WORK/dehors/cible")" = "CIBLE" ] || tm_fail "the file outside was written"
for lien in ABC.cpt.tmp ABC.aut.tmp; do
    { [ ! -e "$WORK/donnees/compte/$lien" ] && [ ! -L "$WORK/donnees/compte/$lien" ]; } ||
        tm_fail "compte/$lien is still there"
done
[ ! -e "$WORK/donnees/compte/ABC.cpt.int" ] ||
    tm_fail "the 5 GB intention, none of the program's, was not dropped"
[ "$(od -An -tx1 "$WORK/donnees/compte/ABC.cpt")" = "$compte_avant" ] ||
    tm_fail "the account changed"
echo "PASS"
