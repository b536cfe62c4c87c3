#!/bin/bash
# F4 killed for real: talvine (by --replay, no terminal) makes one change of a generated
# account of 30,000 entries, then undoes it with F4, and is sent SIGKILL after a spread of
# delays; an opening then takes up what the kill left. The changes: a marking (written in
# place) and a statement line recorded among the entries by F5 with its ".rap" line (the
# account rewritten). Whatever moment the kill came at, the account's entries and balances,
# and its ".rap", are those before the change or those after it, never a mix, and nothing of
# the change or of its undo is left beside the account.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

mkdir -p "$WORK/modele/compte"
: >"$WORK/vide.txt"
export ASAN_OPTIONS=verify_asan_link_order=0

e2e_python - "$WORK" <<'EOF' || { echo "FAIL: the files could not be made" >&2; exit 1; }
import os, sys
from compte_e2e import codes, compte_ancien
os.chdir(sys.argv[1])
open("modele/code.gec", "wb").write(codes(b"601", b"LOYER"))
open("modele/fichier", "wb").write(b"compte\\PLEIN.cpt\r\n")
open("modele/compte/PLEIN.cpt", "wb").write(compte_ancien(b"BANC", 30000))
open("modele/releve.qif", "w").write("!Type:Bank\r\nD10/01/1990\r\nT-9,99\r\nPNOUVELLE\r\n^\r\n")
# MARQUAGE of entry 30 (11/01/1990) on 20/01/1990.
open("marquage.txt", "w").write("<Right><Right><Enter><Enter><Ctrl+Del>30<Enter>O<Enter>"
                                "<Ctrl+Del>20<Enter><Enter><Enter>")
# F5: the line recorded, coded 601, no rule kept.
open("releve.txt", "w").write("<F5><Ctrl+Del>releve.qif<Enter>O<Enter><Ctrl+Del>601<Enter>"
                              "<Enter>")
EOF
printf '%s' '<F4>O<Enter>' >"$WORK/f4.txt"

# etat DOSSIER: what the change and its undo may leave: the account's entries and balances
# (its header up to the working date, then its entries), and its ".rap" line by line.
etat() {
    {
        head -c 49 "$1/compte/PLEIN.cpt"
        tail -c +94 "$1/compte/PLEIN.cpt"
        [ ! -e "$1/compte/PLEIN.rap" ] || cat "$1/compte/PLEIN.rap"
    } | cksum
}
avant=$(etat "$WORK/modele")

# Each kill takes the whole process group of a job (e2e_tue).
set -m
resume=""
for change in marquage releve; do
    cat "$WORK/$change.txt" "$WORK/f4.txt" >"$WORK/$change-f4.txt"
    # Unkilled: the change alone, then the change and its undo.
    cp -r "$WORK/modele" "$WORK/apres"
    (cd "$WORK/apres" && "$TALVINE" --replay "$WORK/$change.txt" >/dev/null 2>&1) ||
        { echo "FAIL: $change did not run" >&2; exit 1; }
    apres=$(etat "$WORK/apres")
    [ "$apres" != "$avant" ] || { echo "FAIL: $change changed nothing" >&2; exit 1; }
    rm -rf "$WORK/apres"
    cp -r "$WORK/modele" "$WORK/defait"
    (cd "$WORK/defait" && "$TALVINE" --replay "$WORK/$change-f4.txt" >/dev/null 2>&1) ||
        { echo "FAIL: the undo of $change did not run" >&2; exit 1; }
    [ "$(etat "$WORK/defait")" = "$avant" ] ||
        { echo "FAIL: F4 did not undo $change" >&2; exit 1; }
    rm -rf "$WORK/defait"
    faits=0
    for delai in 0 0.005 0.01 0.015 0.02 0.025 0.03 0.035 0.04 0.05 0.06; do
        dossier="$WORK/run-$change-$delai"
        cp -r "$WORK/modele" "$dossier"
        e2e_tue "$dossier" "$WORK/$change-f4.txt" "$delai"
        (cd "$dossier" && "$TALVINE" --replay "$WORK/vide.txt" >/dev/null 2>&1) ||
            { echo "FAIL: the opening after a kill at $delai s failed" >&2; exit 1; }
        case "$(etat "$dossier")" in
        "$avant") ;;
        "$apres") faits=$((faits + 1)) ;;
        *) echo "FAIL: $change then F4, killed at $delai s: neither before nor after" >&2
           exit 1 ;;
        esac
        restes=$(cd "$dossier/compte" && ls -d PLEIN.cpt.ann PLEIN.*.nouveau PLEIN.*.tmp 2>/dev/null)
        # The journal file kept between two changes, not beginning as a journal, holds none.
        journal="$dossier/compte/PLEIN.cpt.jnl"
        if [ -L "$journal" ] || [ "$(head -c 8 "$journal" 2>/dev/null)" = TALVJNL1 ]; then
            restes="$restes PLEIN.cpt.jnl"
        fi
        [ -z "$restes" ] || { echo "FAIL: after a kill at $delai s, left: $restes" >&2; exit 1; }
        rm -rf "$dossier"
    done
    resume="$resume $change: 11 kills, $faits left the change made;"
done
echo "PASS:$resume each whole or not at all"
