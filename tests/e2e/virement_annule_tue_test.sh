#!/bin/bash
# A transfer and its undo killed for real: talvine (by --replay, no terminal) records a
# transfer from COMPTES between two generated accounts of 30,000 entries each, dated among
# their entries so that both files are rewritten, then undoes it with F4, and is sent SIGKILL
# after a spread of delays. Then the two accounts are opened in turn: the account the kill
# left open first, or the other one first, or the other one first while a live program holds
# the first one's lock (its part then waits for that account's own opening). Whatever moment
# the kill came at, once both are opened each account's entries and balances are those
# before the transfer or those after it, the same for both, and nothing of the transfer or of
# its undo is left beside either.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

mkdir -p "$WORK/modele/compte"
: >"$WORK/vide.txt"
export ASAN_OPTIONS=verify_asan_link_order=0
# F8, the second line (LIVRET), V, the 15th of June 2005, the label, the amount, the code;
# Esc back to the main menu, then F4 and O.
printf '%s' '<F8><Down>V<Ctrl+Del>15<Enter><Ctrl+Del>6<Enter><Ctrl+Del>2005<Enter>EPARGNE<Enter>123.45<Enter>601<Enter><Esc>' \
    >"$WORK/virement.txt"
{ cat "$WORK/virement.txt"; printf '%s' '<F4>O<Enter>'; } >"$WORK/annule.txt"

e2e_python - "$WORK/modele" <<'EOF' || { echo "FAIL: the files could not be made" >&2; exit 1; }
import sys, os
from compte_e2e import codes, compte_ancien
os.chdir(sys.argv[1])
open("code.gec", "wb").write(codes(b"601", b"LOYER"))
open("fichier", "wb").write(b"compte\\COURANT.cpt\r\n")
open("compte/COURANT.cpt", "wb").write(compte_ancien(b"111", 30000))
open("compte/LIVRET.cpt", "wb").write(compte_ancien(b"222", 30000))
EOF

# etat DOSSIER NAME: an account's entries and balances (its header up to the working date,
# then its entries).
etat() {
    { head -c 49 "$1/compte/$2.cpt"; tail -c +94 "$1/compte/$2.cpt"; } | cksum
}
# ouvre DOSSIER NAME...: talvine opened on each account NAME in turn and left at once; the
# script fails when one of them does not run.
ouvre() {
    local dossier="$1" nom
    shift
    for nom in "$@"; do
        printf 'compte\\%s.cpt\r\n' "$nom" >"$dossier/fichier"
        (cd "$dossier" && "$TALVINE" --replay "$WORK/vide.txt" >/dev/null 2>&1) ||
            { echo "FAIL: the opening of $nom after a kill at $delai s failed" >&2; exit 1; }
    done
}

avant="$(etat "$WORK/modele" COURANT) $(etat "$WORK/modele" LIVRET)"
cp -r "$WORK/modele" "$WORK/apres"
(cd "$WORK/apres" && "$TALVINE" --replay "$WORK/virement.txt" >/dev/null 2>&1) ||
    { echo "FAIL: the transfer did not run" >&2; exit 1; }
apres="$(etat "$WORK/apres" COURANT) $(etat "$WORK/apres" LIVRET)"
[ "$apres" != "$avant" ] || { echo "FAIL: the transfer changed nothing" >&2; exit 1; }
cp -r "$WORK/modele" "$WORK/defait"
(cd "$WORK/defait" && "$TALVINE" --replay "$WORK/annule.txt" >/dev/null 2>&1) ||
    { echo "FAIL: the undo did not run" >&2; exit 1; }
[ "$(etat "$WORK/defait" COURANT) $(etat "$WORK/defait" LIVRET)" = "$avant" ] ||
    { echo "FAIL: F4 did not undo the transfer" >&2; exit 1; }

# Each kill takes the whole process group of a job (e2e_tue).
set -m
faits=0
rang=0
for delai in 0 0.01 0.02 0.03 0.04 0.05 0.06 0.07 0.08 0.09 0.1 0.12 0.15 0.2; do
    rang=$((rang + 1))
    dossier="$WORK/run-$delai"
    cp -r "$WORK/modele" "$dossier"
    e2e_tue "$dossier" "$WORK/annule.txt" "$delai"
    case $((rang % 3)) in
    0)
        ouvre "$dossier" COURANT LIVRET
        ;;
    1)
        ouvre "$dossier" LIVRET COURANT
        ;;
    *)
        # COURANT's lock held by a live program (a lock of the same kind on its lock file)
        # while LIVRET is opened; then COURANT, then LIVRET again.
        e2e_python - "$dossier/compte/COURANT.cpt.verrou" "$WORK/tenu" <<'EOF' &
import fcntl, os, sys, time
descripteur = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o600)
fcntl.lockf(descripteur, fcntl.LOCK_EX | fcntl.LOCK_NB)
open(sys.argv[2], "w").close()
time.sleep(60)
EOF
        tenant=$!
        essais=500
        until [ -e "$WORK/tenu" ]; do
            essais=$((essais - 1))
            [ "$essais" -gt 0 ] || { echo "FAIL: the lock of COURANT was not taken" >&2; exit 1; }
            sleep 0.01
        done
        ouvre "$dossier" LIVRET
        seul=$(etat "$dossier" LIVRET)
        case " $avant $apres " in
        *" $seul "*) ;;
        *) echo "FAIL: after a kill at $delai s, LIVRET opened alone is neither before nor after" >&2
           exit 1 ;;
        esac
        kill -KILL -- -"$tenant"
        wait "$tenant" 2>/dev/null
        rm -f "$WORK/tenu"
        ouvre "$dossier" COURANT LIVRET
        ;;
    esac
    case "$(etat "$dossier" COURANT) $(etat "$dossier" LIVRET)" in
    "$avant") ;;
    "$apres") faits=$((faits + 1)) ;;
    *) echo "FAIL: after a kill at $delai s the two accounts disagree" >&2; exit 1 ;;
    esac
    restes=$(cd "$dossier/compte" && ls -d ./*.jnd ./*.ann ./*.vde ./*.vcr ./*.nouveau \
        ./*.tmp 2>/dev/null)
    # The journal file an account keeps between two changes, not beginning as one, holds none.
    for journal in "$dossier"/compte/*.jnl; do
        if [ -L "$journal" ] || [ "$(head -c 8 "$journal" 2>/dev/null)" = TALVJNL1 ]; then
            restes="$restes $journal"
        fi
    done
    [ -z "$restes" ] || { echo "FAIL: after a kill at $delai s, left: $restes" >&2; exit 1; }
    rm -rf "$dossier"
done
echo "PASS: 14 kills, $faits of them left the transfer made; both accounts or neither each time"
