#!/bin/bash
# make install into a scratch DESTDIR (a folder name with a blank in it), from its own
# optimised build: exactly the three programs and the manual page, installed where man finds
# the page; the installed programs run (options, amount_check, talvine and code_editor on a
# real terminal); the page renders with no warning; make uninstall removes all four files.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
DEST="$WORK/racine de test"
PREFIX=/opt/talvine
BIN="$DEST$PREFIX/bin"
PAGE="$DEST$PREFIX/share/man/man1/talvine.1"

# make in the sources, as a user types it: nothing of the make that runs the tests leaks in.
faire() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C "$SOURCES" "$@" PREFIX="$PREFIX" \
        DESTDIR="$DEST" INSTALL_BUILD_DIR="$WORK/build" >"$WORK/make.log" 2>&1 || {
        cat "$WORK/make.log" >&2
        echo "FAIL: make $* failed" >&2
        exit 1
    }
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

faire install
installes=$(cd "$DEST" && find . -type f | sort | tr '\n' ' ')
attendus="./opt/talvine/bin/amount_check ./opt/talvine/bin/code_editor ./opt/talvine/bin/talvine ./opt/talvine/share/man/man1/talvine.1 "
[ "$installes" = "$attendus" ] || fail "installed: $installes"
for programme in talvine code_editor amount_check; do
    [ -x "$BIN/$programme" ] || fail "$programme is not executable"
    ! ldd "$BIN/$programme" | grep -q -e asan -e ubsan || fail "$programme is built with sanitizers"
done
cmp -s "$SOURCES/man/talvine.1" "$PAGE" || fail "the installed page differs from man/talvine.1"
[ "$(MANPATH="$DEST$PREFIX/share/man" man -w talvine)" = "$PAGE" ] ||
    fail "man does not find the installed page"

# The page, at two widths: all warnings asked, none given; its text read at 80 columns.
for largeur in 60 80; do
    LC_ALL=C.UTF-8 MANWIDTH=$largeur man -l --warnings=w "$PAGE" >"$WORK/page" 2>"$WORK/avis"
    [ ! -s "$WORK/avis" ] || fail "man at $largeur columns warns: $(cat "$WORK/avis")"
    for titre in NOM SYNOPSIS OPTIONS TOUCHES FICHIERS ENVIRONNEMENT EXPORT "STATUT DE SORTIE"; do
        grep -q "^$titre\$" "$WORK/page" || fail "the page has no section $titre"
    done
done
grep -q "TALVINE_IMPRIMANTE" "$WORK/page" || fail "the page does not name the printer setting"
grep -qE "montants +sont +écrits +sans +unité" "$WORK/page" || fail "the page names no commodity"
groff -ww -man -Tutf8 -k -z "$PAGE" 2>"$WORK/avis"
[ ! -s "$WORK/avis" ] || fail "groff warns: $(cat "$WORK/avis")"

# The installed programs, away from the sources.
mkdir "$WORK/dossier" && cd "$WORK/dossier" || exit 1
"$BIN/talvine" --version >sortie 2>erreurs </dev/null || fail "talvine --version failed"
grep -q "^TALVINE 10.0b2 " sortie || fail "talvine --version: $(cat sortie)"
"$BIN/talvine" --help >sortie 2>erreurs </dev/null || fail "talvine --help failed"
grep -q -- "--export FORMAT FICHIER.cpt" sortie || fail "talvine --help: $(cat sortie)"
"$BIN/talvine" --inconnue >sortie 2>erreurs </dev/null
[ $? -eq 2 ] || fail "an unknown option does not give status 2"
grep -q "option inconnue" erreurs || fail "an unknown option says: $(cat erreurs)"
"$BIN/talvine" --export csv absent.cpt >sortie 2>erreurs </dev/null
[ $? -eq 1 ] || fail "the export of a missing file does not give status 1"
"$BIN/amount_check" >sortie 2>erreurs </dev/null || fail "amount_check failed"
printf '         0.89' | cmp -s - sortie || fail "amount_check wrote '$(cat sortie)'"
[ ! -s erreurs ] || fail "amount_check wrote to stderr"
rm -f sortie erreurs

# On a real terminal: talvine with a codes file and no account asks for a file name and, left
# with Esc, ends with status 1; code_editor shows the codes and Esc leaves it with status 0.
printf '000000001\r\nALIM     \r\n' >code.gec
tm_start
tm_run "cd '$WORK/dossier' && '$BIN/talvine' 2>erreurs; echo \"STATUS=\$?\""
tm_wait_for "Nom du fichier"
tm_keys Escape
tm_wait_match "^STATUS=[0-9]+$"
[ "$(tm_screen | grep '^STATUS=')" = "STATUS=1" ] || tm_fail "talvine: status is not 1"
printf 'Ouverture impossible du fichier fichier\n' | cmp -s - erreurs ||
    tm_fail "talvine's standard error: $(cat erreurs)"
tm_run "clear; '$BIN/code_editor'; echo \"FIN=\$?\""
tm_wait_for "RETOUR MENU"
tm_expect_line_match 1 '^ALIM( |$)' "code_editor does not show the code"
tm_keys Escape
tm_wait_for "FIN=0"

faire uninstall
restants=$(find "$DEST" -type f)
[ -z "$restants" ] || fail "left after uninstall: $restants"
[ -d "$BIN" ] || fail "uninstall removed the folder $BIN"
faire uninstall
echo "PASS"
