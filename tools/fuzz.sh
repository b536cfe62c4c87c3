#!/bin/sh
# Runs every fuzz target of build-fuzz/ over a copy of its corpus for a fixed number of inputs
# (RUNS, 20000 by default), so that a run does as much work on every machine.
set -eu
cd "$(dirname "$0")/.."
runs=${RUNS:-20000}
status=0
for cible in build-fuzz/*_fuzz; do
    nom=$(basename "$cible" _fuzz)
    corpus=build-fuzz/corpus/$nom
    mkdir -p "$corpus"
    cp fuzz/corpus/"$nom"/* "$corpus"/ 2>/dev/null || true
    echo "== $nom: $runs inputs"
    # A failing input is kept in build-fuzz/, whatever folder the target works in.
    if ! "$cible" -runs="$runs" -seed=1 -max_len=4096 -artifact_prefix="$PWD/build-fuzz/$nom-" \
        "$corpus" >build-fuzz/"$nom".log 2>&1; then
        tail -40 build-fuzz/"$nom".log
        status=1
    fi
    grep -E '^(Done|#[0-9]+ +DONE)' build-fuzz/"$nom".log || tail -1 build-fuzz/"$nom".log
done
exit $status
