#!/bin/bash
# Recurring operations end to end: talvine in an 80x25 tmux pane with a faked clock. A monthly
# rent is set up through MODIFICATION, OP. AUTO.; later starts (and FICHIER back to the same
# account) append it once per month that has come, never twice. The account and ".aut" files
# are checked byte by byte from outside at the end.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_exige python3 faketime
# What the faked clock left of a process that is gone is removed; a live process's is kept.
true &
parti=$!
wait "$parti"
for f in "/dev/shm/faketime_shm_$parti" "/dev/shm/sem.faketime_sem_$parti" "/dev/shm/faketime_shm_$$"; do
    : >"$f"
done
e2e_horloge
if [ -e "/dev/shm/faketime_shm_$parti" ] || [ -e "/dev/shm/sem.faketime_sem_$parti" ]; then
    echo "FAIL: the faked clock's leftovers of process $parti were kept" >&2
    exit 1
fi
[ -e "/dev/shm/faketime_shm_$$" ] || { echo "FAIL: a live process's faked clock was removed" >&2; exit 1; }
rm -f "/dev/shm/faketime_shm_$$"

# A codes file, the pointer file and an empty account with 1000.00 on both balances.
e2e_compte_vide 12345 1/1/2027 1/1/2027 601 LOYER

# start N DATE: talvine started on DATE at noon, waiting for its main screen.
start() {
    tm_run "clear; cd '$WORK' && ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD='$LIBFAKETIME' FAKETIME='@$2 12:00:00' '$TALVINE'; echo \"STATUS$1=\$?\""
    tm_wait_for "SOLDE REEL:"
}
# fin N: FIN from the entry `keys` leave selected, no statement, status 0.
fin() {
    local n="$1"
    shift
    tm_keys "$@" Enter
    tm_quitte "STATUS$n"
}
# gone TEXT: waits (bounded) until the pane no longer shows TEXT.
gone() {
    local tries=$((TM_TIMEOUT * 20))
    while tm_screen | grep -qF -- "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || tm_fail "the pane still shows '$1' after ${TM_TIMEOUT} s"
        sleep 0.05
    done
}
# entries N: the account view comes to show exactly N entries, the rent, numbered 1 to N.
rent_lines() { tm_screen | sed -n '2,14p' | grep -cE '^ +[0-9]+ 05/[0-9]{2} PREL\. +Loyer +-650\.00 LOYER$'; }
view_lines() { tm_screen | sed -n '2,14p' | grep -c '[^ ]'; }
entries_shown() { [ "$(rent_lines)" = "$1" ] && [ "$(view_lines)" = "$1" ]; }
entries() {
    tm_until "the view shows $(rent_lines) rent entries in $(view_lines) lines, expected $1" \
        entries_shown "$1"
}
balance() {
    tm_until "the real balance is not $1" eval \
        "tm_line 15 | grep -qF 'SOLDE REEL: $(printf '%13s' "$1")'"
}

tm_start

# 10 January 2027: the rent is set up, first on 5 February.
start 1 2027-01-10
tm_keys Right Right Right Enter # MODIFICATION
tm_wait_for "Que voulez-vous modifier ?"
tm_keys Left Enter # OP. AUTO.
tm_wait_for "Aucune opération automatique"
tm_keys Enter # AJOUT
tm_wait_for "Fréquence en mois"
tm_type 1 && tm_keys Enter
tm_wait_for "Jour (2 caract. max.)"
tm_type 05 && tm_keys Enter
tm_wait_for "Mois (2 caract. max.)"
tm_type 02 && tm_keys Enter
tm_wait_for "Année (4 caract. max.)"
tm_type 2027 && tm_keys Enter
tm_wait_for "Type de paiement"
tm_keys Right Right Enter # PREL.
tm_wait_for "Objet (29 Caracts. max.)"
tm_type Loyer && tm_keys Enter
tm_wait_for "CREDIT"
tm_keys Enter # DEBIT
tm_wait_for "Débit"
tm_type 650 && tm_keys Enter
tm_wait_for "Code compta. (9 Caracts. max.)"
tm_type loyer && tm_keys Enter
tm_wait_match '^   1 05/02/2027    1 PREL\. +Loyer +-650\.00 LOYER$'
tm_wait_for "Opérations 1 à 1 sur 1"
tm_keys Escape # leaves the editor, back at the main menu and its header bar
gone "Opérations 1 à 1 sur 1"
tm_wait_for " No  DATE    TYPE"
entries 0
fin 1 Right Right Right Right

# 10 February: the first rent. 20 February, and FICHIER back to the account: nothing more.
start 2 2027-02-10
tm_wait_for "Mise a jour des operations automatiques"
entries 1
balance 350.00
fin 2 Left
start 3 2027-02-20
entries 1
tm_keys Left Left Enter # FICHIER
tm_wait_for "Nom du fichier"
tm_keys Enter # the same account
gone "Nom du fichier"
tm_wait_for "Mise a jour des operations automatiques"
entries 1
balance 350.00
fin 3 Right

# 10 April: March and April; a restart the same day adds nothing.
start 4 2027-04-10
entries 3
balance -950.00
fin 4 Left
start 5 2027-04-10
entries 3
fin 5 Left

e2e_python - "$WORK" <<'EOF' || tm_fail "the files written are wrong"
import struct, sys, os
from compte_e2e import NON_MARQUEE, attendu, julien
os.chdir(sys.argv[1])
cpt = open("compte/ABC.cpt", "rb").read()
attendu("account size", len(cpt), 93 + 3 * 60)
attendu("suivant", struct.unpack_from("<h", cpt, 17)[0], 4)
attendu("solde_reel", struct.unpack_from("<ihb", cpt, 28), (-950, 0, 1))
attendu("nb_op_auto", struct.unpack_from("<h", cpt, 61)[0], 1)
for n, mois in enumerate((2, 3, 4)):
    fiche = cpt[93 + 60 * n:93 + 60 * (n + 1)]
    attendu(f"entry {n + 1} date", struct.unpack_from("<I", fiche, 0)[0], julien(5, mois, 2027))
    attendu(f"entry {n + 1} type", fiche[8], 0x82)
    attendu(f"entry {n + 1} label", fiche[9:15], b"Loyer\0")
    attendu(f"entry {n + 1} amount", struct.unpack_from("<ihb", fiche, 39), (-650, 0, 1))
    attendu(f"entry {n + 1} code", fiche[46:56], b"LOYER    \0")
    attendu(f"entry {n + 1} marking", struct.unpack_from("<I", fiche, 56)[0], NON_MARQUEE)
aut = open("compte/ABC.aut", "rb").read()
attendu("aut size", len(aut), 66)
(frequence, suivant, date_op) = struct.unpack_from("<hII", aut, 0)
attendu("Frequence", frequence, 1)
attendu("Date_Suivant", suivant, julien(5, 5, 2027))
attendu("Date_Op", date_op, julien(5, 2, 2027))
attendu("record", aut[10:], struct.pack("<iB", 0, 0x82) + b"Loyer".ljust(30, b"\0") +
        struct.pack("<ihb", -650, 0, 1) + b"LOYER    \0" + struct.pack("<I", NON_MARQUEE))
EOF
echo "PASS"
