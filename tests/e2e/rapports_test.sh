#!/bin/bash
# BILAN (F6) and EVOLUTION (F7) in talvine itself, in an 80x25 tmux pane, on a small account:
# the period's totals by code with their bars, the budgets view after a budget is set (the
# budgets file read from outside), then the last 12 months, as a person sees them.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3

mkdir "$WORK/compte"

# Opening balances 1000.00, working date 24 December 2026; five entries, the salary marked.
e2e_python - "$WORK" <<'EOF' || { echo "FAIL: the account could not be made" >&2; exit 1; }
import sys, os
from compte_e2e import NON_MARQUEE, codes, entete, fiche, julien
os.chdir(sys.argv[1])
open("code.gec", "wb").write(codes(b"601", b"ALIM", b"LOYER"))
open("fichier", "wb").write(b"compte\\ABC.cpt\r\n")
entrees = [((28, 11, 2026), "LOYER NOVEMBRE", -65000, b"LOYER    ", None),
           ((1, 12, 2026), "MARCHE", -2050, b"ALIM     ", None),
           ((5, 12, 2026), "SALAIRE", 210000, b"601      ", (6, 12, 2026)),
           ((10, 12, 2026), "LOYER DECEMBRE", -65000, b"LOYER    ", None),
           ((24, 12, 2026), "SUPERMARCHE", -12345, b"ALIM     ", None)]
reel = 100000 + sum(e[2] for e in entrees)
banque = 100000 + sum(e[2] for e in entrees if e[4])
with open("compte/ABC.cpt", "wb") as f:
    f.write(entete(b"E2E", julien(1, 1, 2026), len(entrees) + 1, banque, reel, 100000, 100000,
                   julien(24, 12, 2026)))
    for (j, m, a), libelle, centimes, code, marque in entrees:
        f.write(fiche(julien(j, m, a), 0, 0x81, libelle.encode(), centimes, code,
                      julien(*marque) if marque else NON_MARQUEE))
EOF

tm_start
tm_talvine "$WORK"
tm_wait_for "TALVINE 10.0b2"

# BILAN from 01/12/2026 to 24/12/2026, as offered.
tm_keys F6
tm_wait_for "BILAN : premier jour de la période"
date_offerte
tm_wait_for "BILAN : dernier jour de la période (du 01/12/2026)"
date_offerte
tm_wait_for "Tab : montants/budgets"
tm_expect_line 1 " CODE         NB    CREDITS     DEBITS        NET PART DES DEBITS"
tm_expect_line 2 "Du 01/12/2026 au 24/12/2026  Solde réel  début : 350.00  fin : 1656.05"
tm_expect_line 3 "►601           1    2100.00       0.00    2100.00"
tm_expect_line 4 " ALIM          2       0.00    -143.95    -143.95 ██████▌"
tm_expect_line 5 " LOYER         1       0.00    -650.00    -650.00 ██████████████████████████████"
tm_expect_line 6 ""
tm_expect_line 14 " TOTAL         4    2100.00    -793.95    1306.05"

# A budget of 100.00 a month for ALIM: the budgets view, ALIM over its budget in the highlight.
tm_keys Down
tm_wait_for "►ALIM"
tm_type b
tm_wait_for "Budget mensuel de ALIM      (vide : aucun)"
tm_type 100 && tm_keys Enter
tm_wait_for "Budget enregistré"
tm_expect_line 1 " CODE          BUDGET    DEPENSE   PART BUDGET UTILISE"
tm_expect_line 3 " 601                        0.00"
tm_expect_line 4 "►ALIM          100.00     143.95  143 % ████████████████████████████████████████"
tm_expect_line 5 " LOYER                    650.00"
tm_expect_line 14 " TOTAL         100.00     143.95  143 %"
tm_expect_line 17 "Budgets sur 1 mois"
# The line over budget starts in other colours than the line under it.
couleurs() { tm_screen_colours | sed -n "${1}p" | grep -o $'^\033\\[[0-9;]*m' | head -1; }
{ [ -n "$(couleurs 4)" ] && [ "$(couleurs 4)" != "$(couleurs 5)" ]; } ||
    tm_fail "the line over budget is not highlighted: '$(couleurs 4)' '$(couleurs 5)'"
[ "$(cat "$WORK/budget.txt")" = "ALIM      100.00" ] || tm_fail "budget.txt: $(cat "$WORK/budget.txt")"
[ "$(stat -c %a "$WORK/budget.txt")" = 600 ] || tm_fail "budget.txt is not for its owner only"
tm_keys Escape
tm_wait_for "OBJET"

# EVOLUTION: the twelve months of 2026, the real balance's bar, the bank balance's end.
tm_keys F7
tm_wait_for "P : imprimer  Esc : fin"
tm_expect_line 1 "MOIS      SOLDE REEL SOLDE BANQUE"
tm_expect_line 2 "01/2026      1000.00      1000.00 │██████████████▒"
tm_expect_line 11 "10/2026      1000.00      1000.00 │██████████████▒"
tm_expect_line 12 "11/2026       350.00      1000.00 │█████         ▒"
tm_expect_line 13 "12/2026      1656.05      3100.00 │████████████████████████                    ▒"
tm_expect_line 14 "█ solde réel   ▒ fin du solde banque   │ zéro"
tm_keys Escape
tm_wait_for "OBJET"

# FIN, no statement.
tm_keys Left Enter
tm_quitte
echo "PASS: rapports_test"
