#!/bin/bash
# Two programs on one account, in two 80x25 tmux panes: the second talvine is refused while the
# first runs, and accepted once the first has ended, or been killed with SIGKILL; the entries
# and balances the first wrote are all there. Then code.gec between code_editor and talvine's
# codes editor, each way.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme TALVINE talvine
e2e_programme EDITEUR code_editor
e2e_exige python3

e2e_compte_vide E2E 1/3/2026 5/3/2026 601 ALIM

# The account as the file holds it: the count of entries, the sum of their amounts and the
# real balance of its header, in centimes.
etat_du_compte() {
    e2e_python - "$WORK/compte/ABC.cpt" <<'EOF'
import struct, sys
from compte_e2e import centimes_a
o = open(sys.argv[1], "rb").read()
suivant = struct.unpack_from("<h", o, 17)[0]
somme = sum(centimes_a(o, 93 + 60 * i + 39) for i in range(suivant - 1))
assert len(o) == 93 + 60 * (suivant - 1), "size and count differ"
print(suivant - 1, 100000 + somme, centimes_a(o, 28))
EOF
}

# Two panes: "e2e" (the first program) and "autre" (the second).
tm_start
tm new-session -d -s autre -x 80 -y 25 "env PS1='$TM_PROMPT ' bash --norc --noprofile" ||
    tm_fail "the second pane could not start"
dans() { # dans PANE COMMAND...: runs a tmux_lib call in that pane
    local ancien="$TM_TARGET"
    TM_TARGET="$1"
    shift
    "$@"
    TM_TARGET="$ancien"
}
dans autre tm_wait_for "$TM_PROMPT"

# talvine with its process number in FILE, so that it alone can be killed.
lance() { # lance PANE FILE
    dans "$1" tm_run "cd '$WORK' && clear && sh -c 'echo \$\$ > $2; exec \"$TALVINE\"'; echo \"STATUS=\$?\""
}
debit() { # debit PANE LABEL AMOUNT: a card debit on the working date
    dans "$1" tm_keys Enter
    dans "$1" date_offerte
    dans "$1" tm_wait_for "Type de paiement"
    dans "$1" tm_keys Right Enter
    dans "$1" tm_wait_for "Objet (29 Caracts. max.)"
    dans "$1" tm_type "$2"
    dans "$1" tm_keys Enter
    dans "$1" tm_wait_match "^Débit "
    dans "$1" tm_type "$3"
    dans "$1" tm_keys Enter
    dans "$1" tm_wait_for "Code compta. (9 Caracts. max.)"
    dans "$1" tm_type 601
    dans "$1" tm_keys Enter
}
fin() { # fin PANE [KEYS]: FIN (by Left from DEBIT, or KEYS), without the statement, status 0
    dans "$1" tm_keys "${2:-Left}" Enter
    dans "$1" tm_quitte
}
refuse() { # refuse PANE: a start refused, ended with Esc
    dans "$1" tm_wait_for "Compte utilisé par un autre programme : choisissez un autre fichier"
    dans "$1" tm_wait_for "Nom du fichier"
    dans "$1" tm_keys Escape
    dans "$1" tm_wait_for "STATUS=1"
}

# The first program records a debit; the second is refused and writes nothing.
lance e2e "$WORK/pid1"
tm_wait_for "TALVINE 10.0b2"
debit e2e COURSES 45.20
tm_wait_for "SOLDE REEL:        954.80"
avant=$(md5sum <"$WORK/compte/ABC.cpt")
lance autre "$WORK/pid2"
refuse autre
[ "$(md5sum <"$WORK/compte/ABC.cpt")" = "$avant" ] || tm_fail "the refused program wrote the account"
dans autre tm_screen | grep -qF "Compte utilisé par un autre programme : compte\\ABC.cpt" ||
    dans autre tm_fail "the refusal is not said on the error stream"

# The first ends with FIN: the second is accepted and records its own debit.
fin e2e
lance autre "$WORK/pid2"
dans autre tm_wait_for "SOLDE REEL:        954.80"
debit autre LOYER 10
dans autre tm_wait_for "SOLDE REEL:        944.80"

# Now the first is refused; the second, killed, leaves the account free and whole.
lance e2e "$WORK/pid1"
refuse e2e
kill -KILL "$(cat "$WORK/pid2")"
dans autre tm_wait_for "STATUS=137"
[ "$(etat_du_compte)" = "2 94480 94480" ] || tm_fail "after the kill the account reads $(etat_du_compte)"
lance e2e "$WORK/pid1"
tm_wait_for "SOLDE REEL:        944.80"
tm_wait_for "LOYER"
tm_wait_for "COURSES"
fin e2e

# code.gec: while code_editor edits it, talvine's codes editor refuses it...
dans autre tm_run "cd '$WORK' && clear && '$EDITEUR'; echo \"FIN_EDITEUR=\$?\""
dans autre tm_wait_for "RETOUR MENU"
lance e2e "$WORK/pid1"
tm_wait_for "TALVINE 10.0b2"
tm_keys Right Right Right Enter
tm_wait_for "Que voulez-vous modifier ?"
tm_keys Right Enter
tm_wait_for "Fichier des codes modifié par un autre programme : une touche pour revenir"
tm_keys Enter
tm_wait_for "TALVINE 10.0b2"
# ... and once code_editor has ended, it opens; then code_editor is refused in turn.
dans autre tm_keys Escape
dans autre tm_wait_for "FIN_EDITEUR=0"
tm_keys Enter
tm_wait_for "Que voulez-vous modifier ?"
tm_keys Enter
# The editor's title is drawn once it holds code.gec; RETOUR MENU may be an earlier menu's.
tm_wait_for "Edition des Codes Compta."
tm_wait_for "RETOUR MENU"
dans autre tm_run "clear && '$EDITEUR'; echo \"FIN_EDITEUR=\$?\""
dans autre tm_wait_for "FIN_EDITEUR=1"
dans autre tm_screen | grep -qF "code_editor : code.gec est modifié par un autre programme" ||
    dans autre tm_fail "code_editor does not say why it ends"
tm_keys Escape
tm_wait_for "TALVINE 10.0b2"
fin e2e Down # from MODIFICATION
[ "$(etat_du_compte)" = "2 94480 94480" ] || tm_fail "at the end the account reads $(etat_du_compte)"
{ compgen -G "$WORK/compte/*.verrou" || compgen -G "$WORK/*.verrou"; } >/dev/null &&
    tm_fail "a lock file stays after a normal end: $(ls "$WORK" "$WORK/compte")"
echo "PASS"
