# shellcheck shell=bash
# The start every end-to-end script shares. Source it first, with the build folder as the
# script's first argument:
#   . "$(dirname "$0")/e2e_lib.sh" || exit 1
# It gives:
#   BUILD, SOURCES            the build folder, the source tree
#   WORK                      a new empty folder, removed when the script exits, with the
#                             tmux server of tmux_lib.sh (sourced here too)
#   e2e_programme VAR NAME    VAR set to the path of program NAME of the build folder; the
#                             script fails when it is not built
#   e2e_exige COMMAND...      the script fails unless every COMMAND is installed
#   e2e_python ARGS...        python3 that can `from compte_e2e import *`: the stored records
#                             of the account files (compte_e2e.py beside this file)
#   e2e_compte_vide NUMBER CREATED WORKING CODE...
#                             in WORK: the codes file, the pointer file naming compte\ABC.cpt,
#                             and that account without entries, 1000.00 on every balance;
#                             dates as D/M/YYYY
#   tm_talvine DIR [WORDS]    $TALVINE started in the pane from folder DIR on a cleared screen,
#                             WORDS (variables, a umask, a redirection) before it; the shell
#                             prints STATUS=<its status> when it ends
#   date_offerte              the day, month and year asked answered as offered
#   tm_quitte [NAME]          at FIN's question: quits, no statement; fails unless the shell
#                             then prints NAME=0 (STATUS=0 by default)
#   e2e_tue DIR KEYS DELAY    $TALVINE --replay KEYS started in DIR, sent SIGKILL after DELAY
#                             seconds; returns once nothing of it runs (the script runs set -m)
#   e2e_horloge               LIBFAKETIME set to the faked clock's library, which a program is
#                             started with as LD_PRELOAD="$LIBFAKETIME" FAKETIME="@DATE TIME";
#                             the script fails when it is not installed
#   e2e_horloge_nettoie       what the faked clock left of processes that are gone, removed

# shellcheck disable=SC2034 # SOURCES and BUILD are for the scripts
E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
SOURCES="$(cd "$E2E_DIR/../.." && pwd)"
BUILD="${1:?usage: $(basename "$0") BUILD_FOLDER}"
[ -d "$BUILD" ] || { echo "FAIL: no build folder $BUILD" >&2; exit 1; }

. "$E2E_DIR/tmux_lib.sh" || { echo "FAIL: tmux_lib.sh not found" >&2; exit 1; }

WORK=$(mktemp -d) || { echo "FAIL: no temporary folder" >&2; exit 1; }
trap 'tm_cleanup; rm -rf "$WORK"' EXIT

e2e_programme() {
    local chemin
    chemin="$(cd "$BUILD" && pwd)/$2"
    [ -x "$chemin" ] || { echo "FAIL: $chemin is not built" >&2; exit 1; }
    printf -v "$1" '%s' "$chemin"
}

e2e_exige() {
    local commande
    for commande in "$@"; do
        command -v "$commande" >/dev/null || { echo "FAIL: $commande is not installed" >&2; exit 1; }
    done
}

# No bytecode is written into the source tree.
e2e_python() {
    PYTHONPATH="$E2E_DIR${PYTHONPATH:+:$PYTHONPATH}" PYTHONDONTWRITEBYTECODE=1 python3 "$@"
}

e2e_compte_vide() {
    e2e_python - "$WORK" "$@" <<'EOF' || { echo "FAIL: the account could not be made" >&2; exit 1; }
import os, sys
from compte_e2e import compte_vide, julien
dossier, numero, creation, date_sys, *noms = sys.argv[1:]
def jour(texte):
    return julien(*map(int, texte.split("/")))
os.chdir(dossier)
compte_vide(numero.encode(), jour(creation), jour(date_sys), *(nom.encode() for nom in noms))
EOF
}

tm_talvine() {
    local dossier="$1"
    shift
    tm_run "clear; cd '$dossier' && $* '$TALVINE'; echo \"STATUS=\$?\""
}

date_offerte() {
    tm_wait_for "Jour (2 caract. max.)"
    tm_keys Enter
    tm_wait_for "Mois (2 caract. max.)"
    tm_keys Enter
    tm_wait_for "Année (4 caract. max.)"
    tm_keys Enter
}

# shellcheck disable=SC2120 # NAME is optional
tm_quitte() {
    local nom="${1:-STATUS}"
    tm_wait_for "Voulez-vous vraiment quitter (O/N) ?"
    tm_type O
    tm_wait_for "Voulez-vous imprimer l'état (O/N) ?"
    tm_type N
    tm_wait_match "^$nom=[0-9]+$"
    [ "$(tm_screen | grep "^$nom=")" = "$nom=0" ] || tm_fail "talvine did not end with $nom=0"
}

# The job has a process group of its own (set -m), which the kill takes whole. Its leader stays
# (sleeping) once talvine has ended, so that the group the kill names is still this one: the
# number of a group that has ended could be another program's by then.
e2e_tue() {
    (cd "$1" && "$TALVINE" --replay "$2" >/dev/null 2>&1; exec sleep 60) &
    local groupe=$!
    sleep "$3"
    kill -KILL -- "-$groupe"
    wait "$groupe" 2>/dev/null
    local essais=500
    while kill -0 -- "-$groupe" 2>/dev/null; do
        essais=$((essais - 1))
        [ "$essais" -gt 0 ] || { echo "FAIL: the killed start still runs" >&2; exit 1; }
        sleep 0.01
    done
}

# The faked clock keeps a semaphore and a shared memory named by its process's number, and
# removes them when that process ends normally; a process killed leaves them, and a later
# process given the same number cannot start under the faked clock. Process numbers come
# round again (32,768 of them here), so what processes that are gone left is removed before
# each script starts one, and after each kill.
e2e_horloge_nettoie() {
    local f numero
    for f in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
        [ -e "$f" ] || continue
        numero=${f##*_}
        case $numero in '' | *[!0-9]*) continue ;; esac
        kill -0 "$numero" 2>/dev/null || rm -f "$f"
    done
}

e2e_horloge() {
    # shellcheck disable=SC2034 # for the scripts
    LIBFAKETIME=$(find /usr/lib /usr/local/lib -name libfaketime.so.1 2>/dev/null | head -n 1)
    [ -n "$LIBFAKETIME" ] || { echo "FAIL: faketime is not installed" >&2; exit 1; }
    e2e_horloge_nettoie
}
