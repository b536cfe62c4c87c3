#!/bin/bash
# LISTING in talvine itself, in an 80x25 tmux pane: an interval of 13 entries on the screen
# (a page of 12, then the 13th alone), then a printed listing of a long account into a command
# that holds the report back until Esc has been pressed: the report stops there, without its
# balance lines, and the program goes on to FIN.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

mkdir "$WORK/compte"

# An account of $1 card debits, entry n labelled "ACHAT n", dated one day apart.
e2e_python - "$WORK" 10000 <<'EOF'
import sys
from compte_e2e import codes, entete, fiche, julien
dossier, nombre = sys.argv[1], int(sys.argv[2])
with open(dossier + "/compte/LONG.cpt", "wb") as f:
    f.write(entete(b"12345", julien(1, 1, 2026), nombre + 1, 100000, 100000, 100000, 100000,
                   julien(10, 12, 2026)))
    for n in range(1, nombre + 1):
        f.write(fiche(julien(1, 1, 1990) + n, 0, 0x81, b"ACHAT %d" % n, -100, b"ALIM     "))
with open(dossier + "/code.gec", "wb") as f:
    f.write(codes(b"ALIM"))
with open(dossier + "/fichier", "wb") as f:
    f.write(b"compte\\LONG.cpt\r\n")
EOF

entry_line() {
    printf '%4d %s CB.      %-25s %8s %9s ALIM' "$1" "$2" "ACHAT $1" "" "-1.00"
}

# The printer: a command that takes the report only once the file "go" exists, and says when it
# is done with it (the file "fini").
tm_start
tm_talvine "$WORK" "TALVINE_IMPRIMANTE='|while [ ! -e go ]; do sleep 0.05; done; cat > rapport.prn; touch fini'"
tm_wait_for "TALVINE 10.0b2"

# LISTING on the screen, entries 1 to 13.
tm_keys Down Right Enter
tm_wait_for "IMPRIMANTE"
tm_keys Right Enter
tm_wait_for "Voulez-vous un tri (O/N)"
tm_type N && tm_keys Enter
tm_wait_for "Borne Inférieure"
tm_keys Enter
tm_wait_for "Borne Supérieure"
tm_keys DC DC DC DC DC
tm_type 13 && tm_keys Enter
tm_wait_for "ACHAT 12"
tm_expect_line 2 "$(entry_line 1 02/01)"
tm_expect_line 13 "$(entry_line 12 13/01)"
tm_expect_line 16 "Edition sur l'ECRAN      ..."
tm_keys Space
tm_wait_for "ACHAT 13"
tm_expect_line 2 "$(entry_line 13 14/01)"
for y in $(seq 3 13); do tm_expect_line "$y" ""; done
tm_keys Space
tm_wait_for "SOLDE BANQUE"
tm_wait_until -F "ACHAT 10000"

# LISTING on the printer, every entry; Esc while the command holds the report back.
tm_keys Enter
tm_wait_for "IMPRIMANTE"
tm_keys Left Enter
tm_wait_for "Voulez-vous un tri (O/N)"
tm_type N && tm_keys Enter
tm_wait_for "Borne Inférieure"
tm_keys Enter
tm_wait_for "Borne Supérieure"
tm_keys Enter
tm_wait_for "Edition sur l'IMPRIMANTE ..."
tm_keys Escape
sleep 0.5
touch "$WORK/go"
for _ in $(seq 100); do
    [ -e "$WORK/fini" ] && break
    sleep 0.1
done
[ -e "$WORK/fini" ] || tm_fail "the printer command never ended"

# FIN, no statement.
tm_keys Right Right Enter
tm_wait_for "Voulez-vous vraiment quitter (O/N) ?"
e2e_python - "$WORK/rapport.prn" <<'EOF' || tm_fail "the printed report is not a report stopped by Esc"
import sys
octets = open(sys.argv[1], "rb").read()
assert octets.startswith(b"\rLISTING DES LIGNES 1 A 10000 LE :10/12/2026\r\r\r"), octets[:60]
assert b"   1 02/01 CB.      ACHAT 1 " in octets
assert b"ACHAT 10000" not in octets and b"Solde Banque" not in octets, len(octets)
EOF
tm_type O
tm_wait_for "Voulez-vous imprimer l'état (O/N) ?"
tm_type N
tm_wait_for "STATUS=0"
echo "PASS: listing_test"
