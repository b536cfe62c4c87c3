#!/bin/bash
# Whole-process figures of make bench, on a generated full account (32,766 entries, 500 codes):
# talvine run by --replay from its start to the first screen, and through one operation, with
# the peak memory of each run, and the same operations in process (from talvine_bench); beside
# them their floors: a minimal curses program's start and memory, one read or one rewrite of
# the account file, the bytes of a report written. Runs to be compared are made in turn, so
# that both meet the same load of the machine; each figure is the median of BENCH_RUNS (21
# unless set). An operation whose screens are not built shows n/a.
set -u
BUILD="$(cd "${1:?usage: run.sh BUILD_FOLDER}" && pwd)"
TALVINE="$BUILD/talvine"
GENERATEUR="$BUILD/compte_plein"
CURSES="$BUILD/ncurses_minimal"
TEMPS=/usr/bin/time
RUNS="${BENCH_RUNS:-21}"
for programme in "$TALVINE" "$GENERATEUR" "$CURSES" "$BUILD/talvine_bench"; do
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
# Two entries short for two debits in one run, the second one after the run's backup.
mkdir plein presque deux
(cd plein && "$GENERATEUR" 32766) || exit 1
(cd presque && "$GENERATEUR" 32765) || exit 1
(cd deux && "$GENERATEUR" 32764) || exit 1
cp presque/compte/PLEIN.cpt presque.cpt
cp deux/compte/PLEIN.cpt deux.cpt
TAILLE_PLEIN=$((93 + 32766 * 60))

: >vide.txt
# DEBIT by card dated 01/01/1980, before every entry; then once more, by Ctrl+A.
echo '<Enter><Ctrl+Del>01<Enter><Ctrl+Del>01<Enter><Ctrl+Del>1980<Enter><Right><Enter>BANC<Enter>1<Enter>C000<Enter>' >debit.txt
{
    cat debit.txt
    echo '<Ctrl+A><Ctrl+Del>01<Enter><Ctrl+Del>01<Enter><Ctrl+Del>1980<Enter>BANC<Enter>1<Enter>C000<Enter>'
} >deux_debits.txt
# RECHERCHE by label (OBJET, Left from the first criterion), a text no label holds.
echo '<Down><Enter><Left><Enter>ZZZZZZZZZ<Enter>' >recherche.txt
# LISTING to the printer file: the report of every accounting code; the interval of all entries.
echo '<Down><Right><Enter><Enter><Enter><Right><Right><Enter>O<Enter>' >tous_codes.txt
echo '<Down><Right><Enter><Enter>N<Enter><Enter><Enter>' >intervalle.txt

# The runs. Each starts from the same files: the debit's account is copied back, without the
# backups of earlier runs, and synced (so that the debit's own sync does not flush the copy);
# the printer file is removed.
# Each one process, the subshell replaced by the program.
demarrage() { (cd plein && exec "$TALVINE" --replay "$WORK/vide.txt"); }
curses() { (cd plein && exec "$CURSES"); }
debit() { (cd presque && exec "$TALVINE" --replay "$WORK/debit.txt"); }
un_debit() { (cd deux && exec "$TALVINE" --replay "$WORK/debit.txt"); }
deux_debits() { (cd deux && exec "$TALVINE" --replay "$WORK/deux_debits.txt"); }
recherche() { (cd plein && exec "$TALVINE" --replay "$WORK/recherche.txt"); }
tous_codes() { (cd plein && exec "$TALVINE" --replay "$WORK/tous_codes.txt"); }
intervalle() { (cd plein && exec "$TALVINE" --replay "$WORK/intervalle.txt"); }
exporte() { (cd plein && exec "$TALVINE" --export journal compte/PLEIN.cpt); }
prepare_debit() {
    cp presque.cpt presque/compte/PLEIN.cpt
    rm -rf presque/compte/sauvegardes
    sync
}
prepare_deux() {
    cp deux.cpt deux/compte/PLEIN.cpt
    rm -rf deux/compte/sauvegardes
    sync
}
prepare_un_debit() { prepare_deux; }
prepare_deux_debits() { prepare_deux; }
prepare_tous_codes() { rm -f "$TALVINE_IMPRIMANTE"; }
prepare_intervalle() { rm -f "$TALVINE_IMPRIMANTE"; }
# prepare A: what run A needs first, when it needs anything.
prepare() { if declare -F "prepare_$1" >/dev/null; then "prepare_$1"; fi; }

mediane() { sort -n | sed -n "$((RUNS / 2 + 1))p"; }

# paire_us A B: A and B run in turn; the median time of A, of B, and of A less B (the median of
# the differences), in microseconds.
paire_us() {
    local a=() b=() d=() i t0 t1 t2 t3
    for ((i = 0; i < RUNS; i++)); do
        prepare "$1"
        t0=${EPOCHREALTIME//[.,]/}
        "$1" >/dev/null 2>&1
        t1=${EPOCHREALTIME//[.,]/}
        prepare "$2"
        t2=${EPOCHREALTIME//[.,]/}
        "$2" >/dev/null 2>&1
        t3=${EPOCHREALTIME//[.,]/}
        a+=($((t1 - t0)))
        b+=($((t3 - t2)))
        d+=($((t1 - t0 - t3 + t2)))
    done
    echo "$(printf '%s\n' "${a[@]}" | mediane)" "$(printf '%s\n' "${b[@]}" | mediane)" \
        "$(printf '%s\n' "${d[@]}" | mediane)"
}

# pointe_kb A FOLDER COMMAND...: the peak resident memory of one run of A, in KiB.
pointe_kb() {
    prepare "$1"
    local dossier="$2"
    shift 2
    (cd "$dossier" && "$TEMPS" -v "$@" 2>&1 >/dev/null) |
        sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p'
}

# The floors of the account file and the same operations in process, from the Google
# benchmarks of this build, in milliseconds; empty when the benchmark does not exist.
banc() {
    "$BUILD/talvine_bench" --benchmark_filter="^$1\$" --benchmark_format=csv 2>/dev/null |
        awk -F, -v nom="\"$1\"" '$1 == nom { printf "%.3f", $3 }'
}
lecture=$(banc BM_Plein_lecture)
reecriture=$(banc BM_Plein_reecriture)
remplacement=$(banc BM_Plein_remplacement)
debit_interne=$(banc BM_Plein_debit_avant_tout)
recherche_interne=$(banc BM_Recherche_ligne_sans_resultat)
tous_codes_interne=$(banc BM_Listing_tous_codes)
intervalle_interne=$(banc BM_Listing_intervalle_complet)
octets_rapport=$(banc BM_Ecriture_octets_rapport)
export_interne=$(banc BM_Export_journal)
octets_journal=$(banc BM_Ecriture_octets_journal)
plancher_export=$(awk -v a="$lecture" -v b="$octets_journal" 'BEGIN { if (a != "" && b != "") printf "%.3f", a + b }')

ms() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }
fois() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f x", a / b; else print "-" }'; }

LIGNES=()
# ligne WHAT MS PEAK_KB FLOOR FLOOR_MS FLOOR_KB
ligne() {
    local rapport="-"
    [ -n "$2" ] && [ "$2" != n/a ] && [ -n "$5" ] && rapport="$(fois "$2" "$5")"
    [ -n "$3" ] && [ "$3" != n/a ] && [ -n "$6" ] && rapport="$rapport, memory $(fois "$3" "$6")"
    LIGNES+=("$(printf '| %-50s | %8s | %8s | %-34s | %8s | %8s | %-20s |' "$@" "$rapport")")
}

read -r t_demarrage t_curses _ < <(paire_us demarrage curses)
ligne "start-up to the first screen (--replay)" "$(ms "$t_demarrage")" "$(pointe_kb demarrage plein "$TALVINE" --replay "$WORK/vide.txt")" \
    "minimal curses program" "$(ms "$t_curses")" "$(pointe_kb curses plein "$CURSES")"

# Checked once: the debit is recorded, first of the file.
prepare debit
debit >/dev/null 2>&1
if [ "$(stat -c %s presque/compte/PLEIN.cpt)" -ne "$TAILLE_PLEIN" ] ||
    [ "$(dd if=presque/compte/PLEIN.cpt bs=1 skip=102 count=4 2>/dev/null)" != BANC ]; then
    echo "run.sh: the debit was not recorded" >&2
    exit 1
fi
read -r _ _ t_debit < <(paire_us debit demarrage)
ligne "debit before every entry (run less start-up)" "$(ms "$t_debit")" \
    "$(pointe_kb debit presque "$TALVINE" --replay "$WORK/debit.txt")" \
    "one rewrite of the file" "$reecriture" ""
prepare deux_debits
deux_debits >/dev/null 2>&1
if [ "$(stat -c %s deux/compte/PLEIN.cpt)" -ne "$TAILLE_PLEIN" ]; then
    echo "run.sh: the second debit was not recorded" >&2
    exit 1
fi
read -r _ _ t_second < <(paire_us deux_debits un_debit)
ligne "  a second one in the run (no backup to make)" "$(ms "$t_second")" "" \
    "one rewrite of the file" "$reecriture" ""
ligne "debit before every entry, in process" "$debit_interne" "" \
    "one rewrite, synced and renamed" "$remplacement" ""

# An operation is measured when its run shows what it is for: the message of a search that
# finds nothing, the title of the report on the printer.
operation() {
    local quoi="$1" nom="$2" preuve="$3" plancher="$4" plancher_ms="$5" trouve=0
    prepare "$nom"
    if [ "$nom" = recherche ]; then
        recherche 2>/dev/null | grep -q "$preuve" && trouve=1
    else
        "$nom" >/dev/null 2>&1
        [ -f "$TALVINE_IMPRIMANTE" ] && grep -aq "$preuve" "$TALVINE_IMPRIMANTE" && trouve=1
    fi
    if [ "$trouve" -eq 0 ]; then
        ligne "$quoi" n/a n/a "$plancher" "$plancher_ms" ""
        return
    fi
    local t
    read -r _ _ t < <(paire_us "$nom" demarrage)
    ligne "$quoi (run less start-up)" "$(ms "$t")" \
        "$(pointe_kb "$nom" plein "$TALVINE" --replay "$WORK/$nom.txt")" \
        "$plancher" "$plancher_ms" ""
}
operation "search, no match" recherche "Donnée non trouvée" "one read of the file" "$lecture"
[ -n "$recherche_interne" ] && ligne "search, no match, in process" \
    "$recherche_interne" "" "one read of the file" "$lecture" ""
operation "all-codes report" tous_codes "TOUS LES CODES" "its report bytes written" \
    "$octets_rapport"
[ -n "$tous_codes_interne" ] && ligne "all-codes report, in process" \
    "$tous_codes_interne" "" "its report bytes written" "$octets_rapport" ""
operation "interval listing of all" intervalle "LISTING DES LIGNES 1 A 32766" \
    "its report bytes written" "$octets_rapport"
[ -n "$intervalle_interne" ] && ligne "interval listing of all, in process" \
    "$intervalle_interne" "" "its report bytes written" "$octets_rapport" ""

# The export streams its text: its peak memory stays near the program's own, whatever the
# size of the account.
read -r t_export t_curses_export _ < <(paire_us exporte curses)
ligne "--export journal of the full account (whole run)" "$(ms "$t_export")" \
    "$(pointe_kb exporte plein "$TALVINE" --export journal compte/PLEIN.cpt)" \
    "minimal curses program" "$(ms "$t_curses_export")" "$(pointe_kb curses plein "$CURSES")"
[ -n "$export_interne" ] && ligne "--export journal, in process, to a file" \
    "$export_interne" "" "one read and its bytes written" "$plancher_export" ""

echo
echo "Whole runs of talvine on a full account (32,766 entries, 500 codes; the debit on 32,765),"
echo "median of $RUNS runs; peak memory by $TEMPS -v; floors from this build."
printf '| %-50s | %8s | %8s | %-34s | %8s | %8s | %-20s |\n' Figure ms "peak KiB" Floor ms \
    "peak KiB" ratio
printf '|%s|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..52})" "$(printf -- '-%.0s' {1..10})" \
    "$(printf -- '-%.0s' {1..10})" "$(printf -- '-%.0s' {1..36})" "$(printf -- '-%.0s' {1..10})" \
    "$(printf -- '-%.0s' {1..10})" "$(printf -- '-%.0s' {1..22})"
printf '%s\n' "${LIGNES[@]}"
