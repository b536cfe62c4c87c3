#!/bin/bash
# POINTAGE (F3), a label completed by Tab, the months ahead of EVOLUTION and the months view of
# BILAN, in talvine itself in an 80x25 tmux pane with a faked clock, on a small account with a
# monthly rent to come; the account file read from outside at the end.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3 faketime
e2e_horloge

mkdir "$WORK/compte"

# Opening balances 1000.00, working date 24 December 2026; November's rent marked; a rent of
# 650.00 every month from 10 January 2027.
e2e_python - "$WORK" <<'EOF' || { echo "FAIL: the account could not be made" >&2; exit 1; }
import sys, os, struct
from compte_e2e import NON_MARQUEE, codes, entete, fiche, julien, montant
os.chdir(sys.argv[1])
open("code.gec", "wb").write(codes(b"601", b"ALIM", b"LOYER"))
open("fichier", "wb").write(b"compte\\ABC.cpt\r\n")
entrees = [((28, 11, 2026), "LOYER NOVEMBRE", -65000, b"LOYER    ", (2, 12, 2026)),
           ((1, 12, 2026), "MARCHE", -2050, b"ALIM     ", None),
           ((5, 12, 2026), "SALAIRE", 210000, b"601      ", None),
           ((10, 12, 2026), "LOYER DECEMBRE", -65000, b"LOYER    ", None),
           ((20, 12, 2026), "BOULANGERIE", -420, b"ALIM     ", None)]
reel = 100000 + sum(e[2] for e in entrees)
banque = 100000 + sum(e[2] for e in entrees if e[4])
with open("compte/ABC.cpt", "wb") as f:
    f.write(entete(b"E2E", julien(1, 1, 2026), len(entrees) + 1, banque, reel, 100000, 100000,
                   julien(24, 12, 2026), utilisation=julien(24, 12, 2026), nb_op_auto=1))
    for (j, m, a), libelle, centimes, code, marque in entrees:
        f.write(fiche(julien(j, m, a), 0, 0x81, libelle.encode(), centimes, code,
                      julien(*marque) if marque else NON_MARQUEE))
loyer = fiche(julien(10, 1, 2027), 0, 0x82, b"LOYER", -65000, b"LOYER    ")
open("compte/ABC.aut", "wb").write(struct.pack("<hI", 1, julien(10, 1, 2027)) + loyer)
EOF

tm_start
tm_run "clear; cd '$WORK' && ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='$LIBFAKETIME' FAKETIME='@2026-12-24 12:00:00' '$TALVINE'; echo \"STATUS=\$?\""
tm_wait_for "SOLDE REEL:       1775.30"

# POINTAGE: the statement of 20/12/2026 at 1779.50; the market, the salary and December's rent
# ticked: no difference left.
tm_keys F3
tm_wait_for "POINTAGE : date du relevé"
tm_wait_for "Jour (2 caract. max.)"
tm_keys C-DC && tm_type 20 && tm_keys Enter
tm_wait_for "Mois (2 caract. max.)"
tm_keys Enter
tm_wait_for "Année (4 caract. max.)"
tm_keys Enter
tm_wait_for "Solde du relevé au 20/12/2026"
tm_keys C-DC && tm_type 1779.50 && tm_keys Enter
tm_wait_for "Nouveau solde : 1779.50  Est-ce le bon montant (O/N)"
tm_type O && tm_keys Enter
tm_wait_for "0 cochée(s) sur 4"
tm_expect_line 14 "Cochées : 0.00  Solde banque : 350.00  Écart : 1429.50"
tm_keys Space Space Space
tm_wait_for "3 cochée(s) sur 4"
tm_expect_line 14 "Cochées : 1429.50  Solde banque : 1779.50  Écart : 0.00"
tm_line 2 | grep -q "MARCHE .* √$" || tm_fail "the market is not ticked: $(tm_line 2)"
tm_line 5 | grep -q "BOULANGERIE .*ALIM$" || tm_fail "the bakery is ticked: $(tm_line 5)"
tm_keys Enter
tm_wait_for "Pointage effectué : 3 fiche(s) marquée(s) au 20/12/2026"
tm_wait_for "SOLDE BANQUE:       1779.50"
for ligne in 10 11 12; do
    tm_line $ligne | grep -q " 20/12$" || tm_fail "line $ligne is not marked: $(tm_line $ligne)"
done

# DEBIT by card: "bou" and Tab give the bakery, its amount and its code offered.
tm_keys Enter
date_offerte
tm_wait_for "Type de paiement"
tm_keys Right Enter
tm_wait_for "Objet (29 Caracts. max.)"
tm_type bou && tm_keys Tab
tm_wait_for "Objet (29 Caracts. max.)══> BOULANGERIE"
tm_keys Enter
tm_wait_for "Débit ══> 4.20"
tm_keys Enter
tm_wait_for "Code compta. (9 Caracts. max.)══> ALIM"
tm_keys Enter
tm_wait_for "SOLDE REEL:       1771.10"

# EVOLUTION, Tab: the rent every month from the real balance, the lowest balance in November.
tm_keys F7
tm_wait_for "Tab : mois à venir"
tm_keys Tab
tm_wait_for "Solde le plus bas : -5378.90 le 10/11/2027"
tm_expect_line 1 "MOIS     SOLDE PREVU"
tm_line 2 | grep -q "^12/2026      1771.10 " || tm_fail "December: $(tm_line 2)"
tm_line 3 | grep -q "^01/2027      1121.10 " || tm_fail "January: $(tm_line 3)"
tm_line 13 | grep -q "^11/2027     -5378.90 " || tm_fail "November: $(tm_line 13)"
tm_expect_line 16 "Tab : mois passés  P : imprimer  Esc : fin"
tm_keys Escape
tm_wait_for "OBJET"

# BILAN from 01/11/2026, Tab twice: each code's net in November and in December.
tm_keys F6
tm_wait_for "BILAN : premier jour de la période"
tm_wait_for "Jour (2 caract. max.)"
tm_keys C-DC && tm_type 1 && tm_keys Enter
tm_wait_for "Mois (2 caract. max.)"
tm_keys C-DC && tm_type 11 && tm_keys Enter
tm_wait_for "Année (4 caract. max.)"
tm_keys Enter
tm_wait_for "BILAN : dernier jour de la période (du 01/11/2026)"
date_offerte
tm_wait_for "Tab : montants/budgets/mois"
tm_keys Tab Tab
tm_wait_for "Gauche, Droite : mois   (1 à 2 sur 2)"
tm_expect_line 1 " CODE         11/2026    12/2026"
tm_expect_line 3 "►601                     2100.00"
tm_expect_line 4 " ALIM                     -28.90"
tm_expect_line 5 " LOYER        -650.00    -650.00"
tm_expect_line 14 " TOTAL        -650.00    1421.10"
tm_keys Escape
tm_wait_for "OBJET"
tm_keys Left Enter
tm_quitte

# From outside: the three entries ticked marked on 20/12/2026, the bank balance with them.
e2e_python - "$WORK" <<'EOF' || tm_fail "the account file is not as the screens said"
import sys, struct
from compte_e2e import NON_MARQUEE, attendu, centimes_a, julien
octets = open(sys.argv[1] + "/compte/ABC.cpt", "rb").read()
attendu("size", len(octets), 93 + 6 * 60)
attendu("bank balance", centimes_a(octets, 21), 177950)
for n, marque in [(2, julien(20, 12, 2026)), (3, julien(20, 12, 2026)),
                  (4, julien(20, 12, 2026)), (5, NON_MARQUEE), (6, NON_MARQUEE)]:
    attendu(f"marking of entry {n}", struct.unpack_from("<I", octets, 93 + 60 * n - 4)[0], marque)
EOF
echo "PASS: ecrans_test"
