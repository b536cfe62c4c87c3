#!/bin/bash
# F5 killed for real: talvine (by --replay, no terminal) walks a QIF statement of 260 lines
# against a generated account of 30,000 entries, marking 240 entries and recording 20 lines
# among them (each rewriting the account), and is sent SIGKILL after a spread of delays; an
# opening then takes up what the kill left. Whatever moment the kill came at, each line of the
# statement is in the account once or not at all, its ".rap" line there exactly when it is,
# the real balance is the opening real balance plus every amount and the bank balance the
# opening bank balance plus the marked amounts (compte_e2e.releve_tenu).
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

mkdir -p "$WORK/modele/compte"
: >"$WORK/vide.txt"
export ASAN_OPTIONS=verify_asan_link_order=0

# Three lines of 1.00 a day for 80 days, each marking an entry (Enter for the entry proposed),
# and every fourth day a line no entry matches, recorded (O, the code, N for no rule).
e2e_python - "$WORK" <<'EOF' || { echo "FAIL: the files could not be made" >&2; exit 1; }
import datetime, os, sys
from compte_e2e import codes, compte_ancien
os.chdir(sys.argv[1])
open("modele/code.gec", "wb").write(codes(b"601", b"LOYER"))
open("modele/fichier", "wb").write(b"compte\\PLEIN.cpt\r\n")
open("modele/compte/PLEIN.cpt", "wb").write(compte_ancien(b"BANC", 30000))
lignes, touches = ["!Type:Bank"], "<F5><Ctrl+Del>releve.qif<Enter>"
for j in range(80):
    jour = (datetime.date(1990, 1, 1) + datetime.timedelta(days=j)).strftime("%d/%m/%Y")
    for k in range(3):
        lignes += ["D" + jour, "T-1,00", "PCB %05d" % (3 * j + k), "^"]
        touches += "<Enter>"
    if j % 4 == 0:
        lignes += ["D" + jour, "T-7,%02d" % (j // 4), "PNOUVELLE %02d" % (j // 4), "^"]
        touches += "O<Enter><Ctrl+Del>601<Enter><Enter>"
open("modele/releve.qif", "w").write("\r\n".join(lignes) + "\r\n")
open("releve.txt", "w").write(touches)
EOF

# lignes_tenues DOSSIER: the account and its ".rap" checked; prints the number of lines held.
lignes_tenues() {
    e2e_python - "$1" <<'EOF'
import sys
from compte_e2e import releve_tenu
print(releve_tenu(sys.argv[1], "PLEIN"))
EOF
}

# Unkilled, the walk handles every line.
cp -r "$WORK/modele" "$WORK/entier"
(cd "$WORK/entier" && "$TALVINE" --replay "$WORK/releve.txt" >/dev/null 2>&1) ||
    { echo "FAIL: the walk did not run" >&2; exit 1; }
[ "$(lignes_tenues "$WORK/entier")" = 260 ] ||
    { echo "FAIL: the walk did not handle every line" >&2; exit 1; }

# Each kill takes the whole process group of a job (e2e_tue).
set -m
partielles=0
for delai in 0 0.03 0.06 0.1 0.15 0.2 0.25 0.3 0.4 0.5 0.6 0.7 0.8 1; do
    dossier="$WORK/run-$delai"
    cp -r "$WORK/modele" "$dossier"
    e2e_tue "$dossier" "$WORK/releve.txt" "$delai"
    (cd "$dossier" && "$TALVINE" --replay "$WORK/vide.txt" >/dev/null 2>&1) ||
        { echo "FAIL: the opening after a kill at $delai s failed" >&2; exit 1; }
    tenues=$(lignes_tenues "$dossier") || { echo "FAIL: after a kill at $delai s" >&2; exit 1; }
    [ "$tenues" -gt 0 ] && [ "$tenues" -lt 260 ] && partielles=$((partielles + 1))
    # A second opening changes nothing.
    cp "$dossier/compte/PLEIN.cpt" "$WORK/apres.cpt"
    (cd "$dossier" && "$TALVINE" --replay "$WORK/vide.txt" >/dev/null 2>&1) ||
        { echo "FAIL: the second opening after a kill at $delai s failed" >&2; exit 1; }
    cmp -s <(tail -c +94 "$WORK/apres.cpt") <(tail -c +94 "$dossier/compte/PLEIN.cpt") ||
        { echo "FAIL: the second opening after a kill at $delai s changed the entries" >&2; exit 1; }
    rm -rf "$dossier"
done
echo "PASS: 14 kills of the walk, $partielles of them midway; each line once"
