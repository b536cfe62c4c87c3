#!/bin/bash
# The recurring catch-up killed for real: talvine (by --replay, no terminal) starts on a
# generated account of 30,000 entries whose ten monthly operations are five years behind (610
# occurrences among the entries, two of the operations identical), and is sent SIGKILL after
# a few delays; a second start then runs to its end. Whatever moment the kill came at, the
# account holds each occurrence due exactly once, in date order, its header counts them and
# its real balance takes them, and the ".aut" file says all are done.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3
e2e_horloge

mkdir -p "$WORK/modele/compte"
: >"$WORK/vide.txt"
export ASAN_OPTIONS=verify_asan_link_order=0
AUJOURDHUI='2016-02-01 12:00:00'

e2e_python - "$WORK/modele" <<'EOF' || { echo "FAIL: the files could not be made" >&2; exit 1; }
import struct, sys, os
from compte_e2e import codes, compte_ancien, julien
os.chdir(sys.argv[1])
open("code.gec", "wb").write(codes(b"601", b"LOYER"))
open("fichier", "wb").write(b"compte\\PLEIN.cpt\r\n")
open("compte/PLEIN.cpt", "wb").write(compte_ancien(b"BANC", 30000))
aut = bytearray()
for i in range(10):
    n = min(i, 8)  # the last two are the same operation
    jour = julien(2 + 2 * n, 1, 2011)
    aut += struct.pack("<hIIiB30sihb10sI", 1, jour, jour, 0, 0x82, b"OP%02d" % n, -10 - n, 0, 1,
                       b"LOYER    \0", 0)
open("compte/PLEIN.aut", "wb").write(aut)
EOF

# start DOSSIER: talvine started there on the faked day.
start() {
    (cd "$1" && LD_PRELOAD="$LIBFAKETIME" FAKETIME="@$AUJOURDHUI" \
        exec "$TALVINE" --replay "$WORK/vide.txt" >/dev/null 2>&1)
}
# Each killed job has a process group of its own (set -m), which the kill takes whole. Its
# leader stays (sleeping) once talvine has ended, so that the group the kill names is still
# this one: the number of a group that has ended could be another program's by then.
set -m

restees=0
for delai in 0 0.002 0.004 0.006 0.008 0.010 0.012 0.014 0.016 0.018 0.020 0.025 0.030 0.040 0.060 0.100; do
    dossier="$WORK/run-$delai"
    cp -r "$WORK/modele" "$dossier"
    (start "$dossier"; exec sleep 60) &
    pid=$!
    sleep "$delai"
    kill -KILL -- "-$pid"
    wait "$pid" 2>/dev/null
    # Nothing of that start may still run beside the next one.
    essais=500
    while kill -0 -- "-$pid" 2>/dev/null; do
        essais=$((essais - 1))
        [ "$essais" -gt 0 ] || { echo "FAIL: the killed start still runs" >&2; exit 1; }
        sleep 0.01
    done
    e2e_horloge_nettoie
    # The journal file kept between two changes, its head cleared, holds none.
    [ "$(head -c 8 "$dossier/compte/PLEIN.cpt.jnl" 2>/dev/null)" = TALVJNL1 ] &&
        restees=$((restees + 1))
    start "$dossier" || { echo "FAIL: the start after the kill at $delai s failed" >&2; exit 1; }
    e2e_python - "$dossier" "$delai" <<'EOF' || exit 1
import collections, os, struct, sys
from compte_e2e import julien
os.chdir(sys.argv[1])
def echec(quoi):
    sys.exit(f"FAIL: after a kill at {sys.argv[2]} s: {quoi}")
ENTREES, OCCURRENCES = 30000, 610
cpt = open("compte/PLEIN.cpt", "rb").read()
if len(cpt) != 93 + 60 * (ENTREES + OCCURRENCES):
    echec(f"the account holds {(len(cpt) - 93) / 60} entries, not {ENTREES + OCCURRENCES}")
if struct.unpack_from("<h", cpt, 17)[0] != ENTREES + OCCURRENCES + 1:
    echec("the header does not count every entry")
vues = collections.Counter()
dates = []
somme = 0
for n in range(ENTREES + OCCURRENCES):
    jour, libelle, francs = struct.unpack_from("<I5x30si", cpt, 93 + 60 * n)
    dates.append(jour)
    somme += francs
    libelle = libelle.split(b"\0")[0]
    if libelle.startswith(b"OP"):
        vues[(libelle, jour)] += 1
attendues = collections.Counter()
for i in range(10):
    n = min(i, 8)
    for mois in range(61):
        attendues[(b"OP%02d" % n, julien(2 + 2 * n, 1 + mois % 12, 2011 + mois // 12))] += 1
if vues != attendues:
    manquent = attendues - vues
    en_trop = vues - attendues
    echec(f"{sum(manquent.values())} occurrences missing, {sum(en_trop.values())} too many")
if dates != sorted(dates):
    echec("the entries are not in date order")
if struct.unpack_from("<i", cpt, 28)[0] != 100000 + somme:
    echec("the real balance is not the opening balance plus the entries")
aut = open("compte/PLEIN.aut", "rb").read()
for i in range(10):
    n = min(i, 8)
    if struct.unpack_from("<I", aut, 66 * i + 2)[0] != julien(2 + 2 * n, 2, 2016):
        echec(f"operation {i + 1} of the .aut file does not say all are done")
for reste in ("compte/PLEIN.cpt.jnl", "compte/PLEIN.aut.nouveau", "compte/PLEIN.cpt.int"):
    if os.path.lexists(reste) and not (reste.endswith(".jnl") and os.path.isfile(reste)
                                       and not os.path.islink(reste)
                                       and open(reste, "rb").read(8) != b"TALVJNL1"):
        echec(reste + " is still there")
EOF
    rm -rf "$dossier"
done
echo "PASS ($restees of the kills came while a journal was beside the account)"
