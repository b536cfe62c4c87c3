#!/bin/bash
# F5 killed for real: talvine (by --replay, no terminal) walks a QIF statement of 260 lines
# against a generated account of 30,000 entries, marking 240 entries and recording 20 lines
# among them (each rewriting the account), and is sent SIGKILL after a spread of delays; an
# opening then takes up what the kill left. Whatever moment the kill came at, each line of the
# statement is in the account once or not at all, its ".rap" line there exactly when it is,
# the real balance is the opening real balance plus every amount and the bank balance the
# opening bank balance plus the marked amounts (compte_e2e.releve_tenu). F5 then run again on
# the same statement offers each line not held once and none held, and leaves every line held.
# The same with a statement whose 240 markings are sure lines, accepted at once by A.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

mkdir -p "$WORK/modele/compte" "$WORK/surs/compte"
: >"$WORK/vide.txt"
export ASAN_OPTIONS=verify_asan_link_order=0

# Three lines of 1.00 a day for 80 days, each marking an entry (Enter for the entry proposed),
# and every fourth day a line no entry matches, recorded (O, the code, N for no rule). In
# surs/, the account's entries each of an amount of its own (1.00, 1.01, ...) and the three
# lines of a day those of its three entries: each a sure line, all accepted by A.
e2e_python - "$WORK" <<'EOF' || { echo "FAIL: the files could not be made" >&2; exit 1; }
import datetime, os, sys
from compte_e2e import codes, compte_ancien, entete, fiche, julien
os.chdir(sys.argv[1])
debut = julien(1, 1, 1990)
distinctes = b"".join(fiche(debut + i // 3, 0, 0x81, b"ANCIENNE %05d" % i, -(100 + i), b"601      ")
                      for i in range(30000))
reel = 10000000 - sum(100 + i for i in range(30000))
open("surs/compte/PLEIN.cpt", "wb").write(
    entete(b"BANC", debut, 30001, 10000000, reel, 10000000, 10000000, debut) + distinctes)
open("modele/compte/PLEIN.cpt", "wb").write(compte_ancien(b"BANC", 30000))
lignes, sures = ["!Type:Bank"], ["!Type:Bank"]
touches = "<F5><Ctrl+Del>releve.qif<Enter>"
touches_sures = touches + "A<Enter>"
for j in range(80):
    jour = (datetime.date(1990, 1, 1) + datetime.timedelta(days=j)).strftime("%d/%m/%Y")
    for k in range(3):
        i = 3 * j + k
        lignes += ["D" + jour, "T-1,00", "PCB %05d" % i, "^"]
        sures += ["D" + jour, "T-%d,%02d" % divmod(100 + i, 100), "PCB %05d" % i, "^"]
        touches += "<Enter>"
    if j % 4 == 0:
        nouvelle = ["D" + jour, "T-7,%02d" % (j // 4), "PNOUVELLE %02d" % (j // 4), "^"]
        lignes += nouvelle
        sures += nouvelle
        touches += "O<Enter><Ctrl+Del>601<Enter><Enter>"
        touches_sures += "O<Enter><Ctrl+Del>601<Enter><Enter>"
for dossier, texte in (("modele", lignes), ("surs", sures)):
    open(dossier + "/code.gec", "wb").write(codes(b"601", b"LOYER"))
    open(dossier + "/fichier", "wb").write(b"compte\\PLEIN.cpt\r\n")
    open(dossier + "/releve.qif", "w").write("\r\n".join(texte) + "\r\n")
open("releve.txt", "w").write(touches)
open("releve_surs.txt", "w").write(touches_sures)
EOF

# lignes_tenues DOSSIER: the account and its ".rap" checked; prints the number of lines held.
lignes_tenues() {
    e2e_python - "$1" <<'EOF'
import sys
from compte_e2e import releve_tenu
print(releve_tenu(sys.argv[1], "PLEIN"))
EOF
}

# touches_restantes DOSSIER SURS: into DOSSIER/reprise.txt, the keys of F5 run again on the
# statement for the lines its ".rap" does not hold, in the statement's order (SURS=1: A for
# the sure ones, when one is left); prints the summary that walk must end on, a line of the
# screen a line.
touches_restantes() {
    e2e_python - "$1" "$2" <<'EOF'
import os, sys
dossier, surs = sys.argv[1], sys.argv[2] == "1"
rap = os.path.join(dossier, "compte", "PLEIN.rap")
tenues = set(open(rap, "rb").read().decode().split("\r\n")) if os.path.exists(rap) else set()
marquees = nouvelles = deja = 0
touches = ""
for bloc in open(os.path.join(dossier, "releve.qif")).read().split("^")[:-1]:
    champs = {l[0]: l[1:] for l in bloc.splitlines() if l and l[0] in "DTP"}
    jour, mois, annee = champs["D"].split("/")
    cle = "L %s%s%s %s %s" % (annee, mois, jour, champs["T"].replace(",", "."), champs["P"])
    if cle in tenues:
        deja += 1
    elif champs["P"].startswith("CB "):
        marquees += 1
        touches += "" if surs else "<Enter>"
    else:
        nouvelles += 1
        touches += "O<Enter><Ctrl+Del>601<Enter><Enter>"
debut = "<F5><Ctrl+Del>releve.qif<Enter>" + ("A<Enter>" if surs and marquees else "")
open(os.path.join(dossier, "reprise.txt"), "w").write(debut + touches)
print("Rapprochement terminé : %d lignes dans le relevé" % (marquees + nouvelles + deja))
print("Rapprochées : %d   Enregistrées : %d   Laissées : 0   Déjà traitées : %d"
      % (marquees, nouvelles, deja))
if surs and marquees:
    print("dont %d rapprochements sûrs acceptés (A)" % marquees)
EOF
}

# essai DOSSIER KEYS DELAY SURS: the walk of DOSSIER killed after DELAY seconds (none: run
# whole), the account opened twice, then F5 run again on the same statement; the script fails
# unless each step holds. Sets TENUES to the number of lines held after the kill (called in
# the script's own shell, not a subshell: the kill needs its job control).
essai() {
    local dossier="$1" quand attendu ecran ligne
    if [ "$3" = none ]; then
        (cd "$dossier" && "$TALVINE" --replay "$2" >/dev/null 2>&1) ||
            { echo "FAIL: the walk of $dossier did not run" >&2; exit 1; }
        quand="the walk"
    else
        e2e_tue "$dossier" "$2" "$3"
        quand="a kill at $3 s"
    fi
    (cd "$dossier" && "$TALVINE" --replay "$WORK/vide.txt" >/dev/null 2>&1) ||
        { echo "FAIL: the opening after $quand failed" >&2; exit 1; }
    TENUES=$(lignes_tenues "$dossier") || { echo "FAIL: after $quand" >&2; exit 1; }
    # A second opening changes nothing.
    cp "$dossier/compte/PLEIN.cpt" "$WORK/apres.cpt"
    (cd "$dossier" && "$TALVINE" --replay "$WORK/vide.txt" >/dev/null 2>&1) ||
        { echo "FAIL: the second opening after $quand failed" >&2; exit 1; }
    cmp -s <(tail -c +94 "$WORK/apres.cpt") <(tail -c +94 "$dossier/compte/PLEIN.cpt") ||
        { echo "FAIL: the second opening after $quand changed the entries" >&2; exit 1; }
    # F5 again: the keys answer the lines not held, each once, and the summary counts the
    # others as done before; then every line is held once.
    attendu=$(touches_restantes "$dossier" "$4") ||
        { echo "FAIL: the lines left after $quand could not be read" >&2; exit 1; }
    ecran=$(cd "$dossier" && "$TALVINE" --replay reprise.txt 2>/dev/null) ||
        { echo "FAIL: F5 again after $quand did not run" >&2; exit 1; }
    while IFS= read -r ligne; do
        grep -qxF "$ligne" <<<"$ecran" ||
            { printf 'FAIL: F5 again after %s: no "%s" in\n%s\n' "$quand" "$ligne" "$ecran" >&2
              exit 1; }
    done <<<"$attendu"
    [ "$(lignes_tenues "$dossier")" = 260 ] ||
        { echo "FAIL: F5 again after $quand did not leave every line held once" >&2; exit 1; }
}

# Unkilled, each walk handles every line, and F5 again offers none.
cp -r "$WORK/modele" "$WORK/entier"
essai "$WORK/entier" "$WORK/releve.txt" none 0
[ "$TENUES" = 260 ] || { echo "FAIL: the walk did not handle every line" >&2; exit 1; }
cp -r "$WORK/surs" "$WORK/entier-surs"
essai "$WORK/entier-surs" "$WORK/releve_surs.txt" none 1
[ "$TENUES" = 260 ] || { echo "FAIL: the walk with A did not handle every line" >&2; exit 1; }

# Each kill takes the whole process group of a job (e2e_tue).
set -m
partielles=0
for delai in 0 0.03 0.06 0.1 0.15 0.2 0.25 0.3 0.4 0.5 0.6 0.7 0.8 1; do
    dossier="$WORK/run-$delai"
    cp -r "$WORK/modele" "$dossier"
    essai "$dossier" "$WORK/releve.txt" "$delai" 0
    [ "$TENUES" -gt 0 ] && [ "$TENUES" -lt 260 ] && partielles=$((partielles + 1))
    rm -rf "$dossier"
done
# Killed during A, or during the lines walked after it.
sures=0
for delai in 0.05 0.1 0.15 0.2 0.25 0.3 0.35 0.4 0.5 0.6 0.8; do
    dossier="$WORK/surs-$delai"
    cp -r "$WORK/surs" "$dossier"
    essai "$dossier" "$WORK/releve_surs.txt" "$delai" 1
    [ "$TENUES" -gt 0 ] && [ "$TENUES" -lt 260 ] && sures=$((sures + 1))
    rm -rf "$dossier"
done
echo "PASS: 14 kills of the walk ($partielles midway) and 11 of A ($sures midway): each line" \
    "once, then F5 again offers each line left once"
