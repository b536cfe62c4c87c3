#!/bin/bash
# A CSV statement in talvine itself, in an 80x25 tmux pane: an account of three entries and the
# bank's CSV export (Windows-1252, lines above its header, debits and credits in columns of
# their own, four lines), both written by this script, with a rule from label to code. F5, the
# file's name, A at the first line: the three lines that are sure are marked at once; the fourth
# is recorded with the code its rule offers. The account and its companion file are checked
# after FIN; a second import of the same file passes over all four lines.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

e2e_python - "$WORK" <<'EOF2' || { echo "FAIL: the files could not be written" >&2; exit 1; }
import os, sys
from compte_e2e import codes, entete, fiche, julien
os.chdir(sys.argv[1])
os.mkdir("compte")
OPERATIONS = [(1, 0x83, "SALAIRE", 210000), (3, 0x81, "CARREFOUR", -4530),
              (6, 0x82, "EDF", -8000)]
reel = 100000 + sum(op[3] for op in OPERATIONS)
octets = entete(b"00012345678", julien(1, 11, 2026), 4, 100000, reel, 100000, 100000,
                julien(20, 12, 2026))
for jour, type_paiement, libelle, centimes in OPERATIONS:
    octets += fiche(julien(jour, 12, 2026), 0, type_paiement, libelle.encode(), centimes,
                    b"DIVERS   ")
open("compte/ABC.cpt", "wb").write(octets)
open("code.gec", "wb").write(codes(b"DIVERS", b"SANTE"))
open("fichier", "wb").write(b"compte\\ABC.cpt\r\n")
open("regles.txt", "wb").write(b"pharmacie\tSANTE\r\n")
csv = ("Code de la banque : 99999;\r\n"
       "Num\xe9ro de compte : 00012345678;\r\n"
       "Solde au 20/12/2026 : 2 955,80 EUR;\r\n"
       "\r\n"
       "Date;Libell\xe9;D\xe9bit Euros;Cr\xe9" "dit Euros;\r\n"
       "10/12/2026;CB PHARMACIE 09/12;18,90;;\r\n"
       "07/12/2026;PRLV EDF;80,00;;\r\n"
       "04/12/2026;CB CARREFOUR 03/12;45,30;;\r\n"
       "02/12/2026;VIR SEPA EMPLOYEUR;;2 100,00;\r\n")
open("releve.csv", "wb").write(csv.encode("cp1252"))
EOF2

tm_start
tm_talvine "$WORK" "TALVINE_IMPRIMANTE='$WORK/imprimante.prn'"
tm_wait_for "TALVINE 10.0b2"

tm_keys F5
tm_wait_for "Relevé bancaire à rapprocher (fichier OFX, QFX, QIF ou CSV)"
tm_type releve.csv && tm_keys Enter
tm_wait_for "Ligne 1/4 du relevé : 02/12/2026  2100.00"
tm_wait_for "A : accepter les rapprochements sûrs"
tm_type A && tm_keys Enter
tm_wait_for "Ligne 4/4 du relevé : 10/12/2026  -18.90"
tm_wait_for "Enregistrer comme nouvelle opération (O/N)"
tm_type O && tm_keys Enter
tm_wait_for "Code compta. (9 Caracts. max.)══> SANTE"
tm_keys Enter
tm_wait_for "Rapprochement terminé : 4 lignes dans le relevé"
tm_wait_for "Rapprochées : 3   Enregistrées : 1   Laissées : 0   Déjà traitées : 0"
tm_wait_for "dont 3 rapprochements sûrs acceptés (A)"
tm_wait_for "Solde du relevé au 20/12/2026 : 2955.80   Solde banque : 2955.80"

# The same file again: every line passed over.
tm_keys F5
tm_wait_for "Relevé bancaire à rapprocher"
tm_keys Enter
tm_wait_for "Rapprochées : 0   Enregistrées : 0   Laissées : 0   Déjà traitées : 4"

tm_keys Left Enter
tm_quitte

e2e_python - "$WORK" <<'EOF2' || tm_fail "the files written are wrong"
import os, struct, sys
from compte_e2e import attendu, julien
os.chdir(sys.argv[1])
cpt = open("compte/ABC.cpt", "rb").read()
attendu("size", len(cpt), 93 + 4 * 60)
attendu("solde_banque", struct.unpack_from("<ihb", cpt, 21), (2955, 80, 1))
marques = [struct.unpack_from("<I", cpt, 93 + 60 * n + 56)[0] for n in range(4)]
attendu("marking dates", marques, [julien(j, 12, 2026) for j in (2, 4, 7, 10)])
attendu("code of the entry recorded", cpt[93 + 3 * 60 + 46:93 + 3 * 60 + 55], b"SANTE    ")
rap = open("compte/ABC.rap", "rb").read().split(b"\r\n")
attendu("keys", sorted(k for k in rap if k and b"\t" not in k),
        sorted([b"L 20261202 2100.00 VIR SEPA EMPLOYEUR", b"L 20261204 -45.30 CB CARREFOUR 03/12",
                b"L 20261207 -80.00 PRLV EDF", b"L 20261210 -18.90 CB PHARMACIE 09/12"]))
EOF2
echo "PASS"
