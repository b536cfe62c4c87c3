#!/bin/bash
# Whole-process figures of make bench, on a generated full account (32,766 entries, 500 codes):
# talvine run by --replay from its start to the first screen, and through one operation; the
# peak memory of each run; a minimal curses program's start and memory as the floor. Each time
# is the median of BENCH_RUNS runs (21 unless set). An operation whose screens are not built yet
# shows n/a.
set -u
BUILD="$(cd "${1:?usage: run.sh BUILD_FOLDER}" && pwd)"
TALVINE="$BUILD/talvine"
GENERATEUR="$BUILD/compte_plein"
CURSES="$BUILD/ncurses_minimal"
TEMPS=/usr/bin/time
RUNS="${BENCH_RUNS:-21}"
for programme in "$TALVINE" "$GENERATEUR" "$CURSES"; do
    [ -x "$programme" ] || { echo "run.sh: $programme is not built" >&2; exit 1; }
done
[ -x "$TEMPS" ] || { echo "run.sh: $TEMPS is missing (Debian package time)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export TALVINE_IMPRIMANTE="$WORK/imprimante.prn"
export TERM="${TERM:-xterm}"
[ "$TERM" = dumb ] && TERM=xterm

# The full account, and one entry short of full for the debit (a full account takes none).
mkdir plein presque
(cd plein && "$GENERATEUR" 32766) || exit 1
(cd presque && "$GENERATEUR" 32765) || exit 1
cp presque/compte/PLEIN.cpt presque.cpt
TAILLE_PLEIN=$((93 + 32766 * 60))

: >vide.txt
# DEBIT by card dated 01/01/1980, before every entry.
echo '<Enter><Ctrl+Del>01<Enter><Ctrl+Del>01<Enter><Ctrl+Del>1980<Enter><Right><Enter>BANC<Enter>1<Enter>C000<Enter>' >debit.txt
# RECHERCHE by accounting code, a code no entry has.
echo '<Down><Enter><Left><Enter>ZZZZZZZZZ<Enter>' >recherche.txt
# LISTING on the printer: the report of every accounting code, then the interval of all entries.
echo '<Down><Right><Enter><Enter><Enter><Right><Right><Enter>O<Enter>' >tous_codes.txt
echo '<Down><Right><Enter><Enter>N<Enter><Enter><Enter>' >intervalle.txt

prepare_rien() { :; }
# Synced, so that the debit's own sync does not flush the copy.
prepare_debit() {
    cp presque.cpt presque/compte/PLEIN.cpt
    sync
}
prepare_imprimante() { rm -f "$TALVINE_IMPRIMANTE"; }

# median_us PREPARE FOLDER COMMAND...: the median wall time of RUNS runs, in microseconds,
# PREPARE run untimed before each.
median_us() {
    local prepare="$1" dossier="$2"
    shift 2
    local temps=() i debut fin
    for ((i = 0; i < RUNS; i++)); do
        "$prepare"
        debut=$EPOCHREALTIME
        (cd "$dossier" && "$@" >/dev/null 2>&1)
        fin=$EPOCHREALTIME
        temps+=($((${fin//[.,]/} - ${debut//[.,]/})))
    done
    printf '%s\n' "${temps[@]}" | sort -n | sed -n "$((RUNS / 2 + 1))p"
}

# peak_kb PREPARE FOLDER COMMAND...: the peak resident memory of one run, in KiB.
peak_kb() {
    local prepare="$1" dossier="$2"
    shift 2
    "$prepare"
    (cd "$dossier" && "$TEMPS" -v "$@" 2>&1 >/dev/null) |
        sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p'
}

ms() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }
fois() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f x", a / b; else print "-" }'; }

# The floors of the account file, from the Google benchmarks of this build: milliseconds of
# one sequential read, one rewrite, one safe replacement (written beside, synced, renamed).
plancher() {
    "$BUILD/talvine_bench" --benchmark_filter="^$1\$" --benchmark_format=csv 2>/dev/null |
        awk -F, -v nom="\"$1\"" '$1 == nom { printf "%.3f", $3 }'
}
lecture=$(plancher BM_Plein_lecture)
reecriture=$(plancher BM_Plein_reecriture)
remplacement=$(plancher BM_Plein_remplacement)
debit_interne=$(plancher BM_Plein_debit_avant_tout)

LIGNES=()
# ligne WHAT TIME_MS PEAK_KB FLOOR FLOOR_MS FLOOR_KB
ligne() {
    local rapport="-"
    [ -n "$2" ] && [ -n "$5" ] && [ "$2" != n/a ] && rapport="$(fois "$2" "$5")"
    [ -n "$3" ] && [ -n "$6" ] && [ "$3" != n/a ] && rapport="$rapport, memory $(fois "$3" "$6")"
    LIGNES+=("$(printf '| %-44s | %8s | %8s | %-34s | %8s | %8s | %-20s |' "$1" "$2" "$3" "$4" \
        "$5" "$6" "$rapport")")
}

demarrage=$(median_us prepare_rien plein "$TALVINE" --replay "$WORK/vide.txt")
memoire_demarrage=$(peak_kb prepare_rien plein "$TALVINE" --replay "$WORK/vide.txt")
curses=$(median_us prepare_rien plein "$CURSES")
memoire_curses=$(peak_kb prepare_rien plein "$CURSES")
ligne "start-up to the first screen (--replay)" "$(ms "$demarrage")" "$memoire_demarrage" \
    "minimal curses program" "$(ms "$curses")" "$memoire_curses"

# Checked once: the debit is recorded, first of the file.
prepare_debit
(cd presque && "$TALVINE" --replay "$WORK/debit.txt" >/dev/null 2>&1)
if [ "$(stat -c %s presque/compte/PLEIN.cpt)" -ne "$TAILLE_PLEIN" ] ||
    [ "$(dd if=presque/compte/PLEIN.cpt bs=1 skip=102 count=4 2>/dev/null)" != BANC ]; then
    echo "run.sh: the debit was not recorded" >&2
    exit 1
fi
debit=$(median_us prepare_debit presque "$TALVINE" --replay "$WORK/debit.txt")
memoire_debit=$(peak_kb prepare_debit presque "$TALVINE" --replay "$WORK/debit.txt")
ligne "debit before every entry, less start-up" "$(ms $((debit - demarrage)))" "$memoire_debit" \
    "one rewrite of the file" "$reecriture" ""
ligne "debit before every entry, in process" "$debit_interne" "" \
    "one rewrite, synced and renamed" "$remplacement" ""

# An operation is measured when its run shows what it is for: the message of a search that
# finds nothing, the title of the report on the printer. Its time is that of the whole run
# less the start-up.
operation() {
    local quoi="$1" script="$2" preuve="$3" ou="$4" trouve=0
    prepare_imprimante
    if [ "$ou" = ecran ]; then
        (cd plein && "$TALVINE" --replay "$WORK/$script" 2>/dev/null) | grep -q "$preuve" && trouve=1
    else
        (cd plein && "$TALVINE" --replay "$WORK/$script" >/dev/null 2>&1)
        [ -f "$TALVINE_IMPRIMANTE" ] && grep -aq "$preuve" "$TALVINE_IMPRIMANTE" && trouve=1
    fi
    if [ "$trouve" -eq 0 ]; then
        ligne "$quoi" n/a n/a "one read of the file" "$lecture" ""
        return
    fi
    local t m
    t=$(median_us prepare_imprimante plein "$TALVINE" --replay "$WORK/$script")
    m=$(peak_kb prepare_imprimante plein "$TALVINE" --replay "$WORK/$script")
    ligne "$quoi" "$(ms $((t - demarrage)))" "$m" "one read of the file" "$lecture" ""
}
operation "search that matches nothing" recherche.txt "Donnée non trouvée" ecran
operation "all-codes report to the printer file" tous_codes.txt "TOUS LES CODES" imprimante
operation "interval listing of all entries, printer" intervalle.txt "LISTING DES LIGNES 1 A 32766" \
    imprimante

echo
echo "Whole runs of talvine on a full account (32,766 entries, 500 codes; the debit on 32,765),"
echo "median of $RUNS runs; peak memory by $TEMPS -v; floors from this build."
printf '| %-44s | %8s | %8s | %-34s | %8s | %8s | %-20s |\n' Figure "ms" "peak KiB" Floor \
    "ms" "peak KiB" "ratio"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..10})" \
    "$(printf -- '-%.0s' {1..10})" "$(printf -- '-%.0s' {1..36})" "$(printf -- '-%.0s' {1..10})" \
    "$(printf -- '-%.0s' {1..10})" "$(printf -- '-%.0s' {1..22})"
printf '%s\n' "${LIGNES[@]}"
