#!/bin/bash
# A transfer killed for real: talvine (by --replay, no terminal) records a transfer from COMPTES
# between two generated accounts of 30,000 entries each, dated before their last entries so
# that both files are rewritten, and is sent SIGKILL after a few delays; a second start on one
# of the two accounts then takes the transfer up. Whatever moment the kill came at, both
# accounts hold the transfer's entry or neither does, once at most, in date order, their
# headers count them and their real balances take them; once the other account has been
# opened too, no copy of the transfer is left (one stopped before its decision leaves its copy
# beside the account to credit until that account is opened).
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

mkdir -p "$WORK/modele/compte"
: >"$WORK/vide.txt"
export ASAN_OPTIONS=verify_asan_link_order=0
# F8, the second line (LIVRET), V, the 15th of June 2005, the label, the amount, the code.
printf '%s' '<F8><Down>V<Ctrl+Del>15<Enter><Ctrl+Del>6<Enter><Ctrl+Del>2005<Enter>EPARGNE<Enter>123.45<Enter>601<Enter>' \
    >"$WORK/virement.txt"

e2e_python - "$WORK/modele" <<'EOF' || { echo "FAIL: the files could not be made" >&2; exit 1; }
import sys, os
from compte_e2e import codes, compte_ancien
os.chdir(sys.argv[1])
open("code.gec", "wb").write(codes(b"601", b"LOYER"))
open("fichier", "wb").write(b"compte\\COURANT.cpt\r\n")
open("compte/COURANT.cpt", "wb").write(compte_ancien(b"111", 30000))
open("compte/LIVRET.cpt", "wb").write(compte_ancien(b"222", 30000))
EOF

# The transfer entries of each account (0 or 1), once the files are checked whole; with a
# second argument, no copy of a transfer may be left.
etat() {
    e2e_python - "$@" <<'EOF'
import struct, sys, os
os.chdir(sys.argv[1])
trouves = []
for nom, signe in (("COURANT.cpt", -1), ("LIVRET.cpt", 1)):
    o = open("compte/" + nom, "rb").read()
    suivant = struct.unpack_from("<h", o, 17)[0]
    assert len(o) == 93 + 60 * (suivant - 1), nom + ": size and count differ"
    def centimes(d):
        f, c, _ = struct.unpack_from("<ihb", o, d)
        return f * 100 + c
    jours = [struct.unpack_from("<I", o, 93 + 60 * i)[0] for i in range(suivant - 1)]
    assert jours == sorted(jours), nom + ": entries out of date order"
    somme = sum(centimes(93 + 60 * i + 39) for i in range(suivant - 1))
    assert centimes(28) == centimes(42) + somme, nom + ": real balance and entries differ"
    virements = [i for i in range(suivant - 1) if o[93 + 60 * i + 8] == 0x83]
    assert len(virements) <= 1, nom + ": the transfer twice"
    for i in virements:
        assert o[93 + 60 * i + 9:93 + 60 * i + 16] == b"EPARGNE", nom + ": its label"
        assert centimes(93 + 60 * i + 39) == signe * 12345, nom + ": its amount"
    trouves.append(len(virements))
# The journal file an account keeps between two changes, its head cleared, holds none.
def garde(n):
    chemin = os.path.join("compte", n)
    return (n.endswith(".jnl") and not os.path.islink(chemin)
            and open(chemin, "rb").read(8) != b"TALVJNL1")
restes = [n for n in os.listdir("compte")
          if (any(f in n for f in (".vde", ".vcr", ".jnd", ".jnl", ".nouveau"))
              or n.endswith(".tmp")) and not garde(n)]
assert len(sys.argv) < 3 or not restes, "left: " + " ".join(restes)
print(*trouves)
EOF
}

# Each kill takes the whole process group of a job (e2e_tue).
set -m
faits=0
for delai in 0 0.005 0.01 0.015 0.02 0.025 0.03 0.04 0.05 0.06 0.08 0.1 0.12 0.15 0.2 0.3; do
    dossier="$WORK/run-$delai"
    cp -r "$WORK/modele" "$dossier"
    e2e_tue "$dossier" "$WORK/virement.txt" "$delai"
    # The next start, on the current account one time, on the other the next; then on the
    # account not opened yet.
    premier='compte\COURANT.cpt' second='compte\LIVRET.cpt'
    case "$delai" in
    *[05]) premier='compte\LIVRET.cpt' second='compte\COURANT.cpt' ;;
    esac
    printf '%s\r\n' "$premier" >"$dossier/fichier"
    (cd "$dossier" && "$TALVINE" --replay "$WORK/vide.txt" >/dev/null 2>&1) ||
        { echo "FAIL: the start after a kill at ${delai}s failed" >&2; exit 1; }
    resultat=$(etat "$dossier") || { echo "FAIL: after a kill at ${delai}s" >&2; exit 1; }
    case "$resultat" in
    "0 0") ;;
    "1 1") faits=$((faits + 1)) ;;
    *) echo "FAIL: after a kill at ${delai}s the accounts hold $resultat transfer entries" >&2
       exit 1 ;;
    esac
    printf '%s\r\n' "$second" >"$dossier/fichier"
    (cd "$dossier" && "$TALVINE" --replay "$WORK/vide.txt" >/dev/null 2>&1) ||
        { echo "FAIL: the second start after a kill at ${delai}s failed" >&2; exit 1; }
    [ "$(etat "$dossier" tout)" = "$resultat" ] ||
        { echo "FAIL: the other account's start after a kill at ${delai}s" >&2; exit 1; }
    rm -rf "$dossier"
done
# Unkilled, the same keys record it.
cp -r "$WORK/modele" "$WORK/entier"
(cd "$WORK/entier" && "$TALVINE" --replay "$WORK/virement.txt" >/dev/null 2>&1) ||
    { echo "FAIL: the transfer did not run" >&2; exit 1; }
[ "$(etat "$WORK/entier")" = "1 1" ] || { echo "FAIL: the transfer was not recorded" >&2; exit 1; }
echo "PASS: 16 kills, $faits of them after the transfer was decided; both or neither each time"
