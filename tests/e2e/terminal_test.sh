#!/bin/bash
# The real terminal backend in an 80x25 tmux pane: code page 437 text and the two attributes
# on screen, the code of every key, the cursor, a terminal too small, and the terminal given
# back sane on every way out (normal end, exit(), uncaught exception, signals).
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
e2e_programme DEMO console_demo

# Without a terminal the program says so and stops.
message=$("$DEMO" </dev/null 2>&1 >/dev/null)
status=$?
[ "$status" -ne 0 ] || { echo "FAIL: without a terminal the demo exited 0" >&2; exit 1; }
case "$message" in
*"il faut un terminal"*) ;;
*) echo "FAIL: without a terminal the demo said: $message" >&2; exit 1 ;;
esac

tm_start

# A terminal type this system does not know: said so plainly, nothing else.
tm_run "clear; TERM=nonexistent $DEMO; echo \"STATUT \$?\""
tm_wait_match '^STATUT [0-9]+$'
if [ "$(tm_line 1)" != "console_demo: terminal inconnu (variable TERM)" ] ||
    [ "$(tm_line 2)" != "STATUT 1" ]; then
    tm_fail "unknown terminal type"
fi

# A terminal type that cannot place the cursor: refused the same way.
tm_run "clear; TERM=dumb $DEMO; echo \"STATUT \$?\""
tm_wait_match '^STATUT [0-9]+$'
if [ "$(tm_line 1)" != "console_demo: terminal sans adressage du curseur (variable TERM)" ] ||
    [ "$(tm_line 2)" != "STATUT 1" ]; then
    tm_fail "terminal without cursor addressing"
fi

keys_read=0
start_demo() { # [VARIABLE=VALUE...]
    tm_run "clear; ${1:+$* }$DEMO"
    tm_wait_for "TOUCHE 0 CODE 0"
    keys_read=0
}

# send KIND:VALUE: a tmux key name (key:), raw bytes in hex (hex:) or literal text (text:).
send() {
    case "$1" in
    key:*) tm_keys "${1#key:}" ;;
    hex:*)
        local -a bytes
        read -ra bytes <<<"${1#hex:}"
        tm send-keys -t "$TM_TARGET" -H "${bytes[@]}"
        ;;
    text:*) tm_type "${1#text:}" ;;
    esac
}

# expect_code CODE WHAT: the next key the demo reads has this code.
expect_code() {
    keys_read=$((keys_read + 1))
    tm_wait_match "^TOUCHE $keys_read CODE -?[0-9]+$"
    local line
    line=$(tm_line 5)
    [ "$line" = "TOUCHE $keys_read CODE $1" ] || tm_fail "$2: got '$line', expected code $1"
}

# The SGR parameters in force where TEXT starts on line N of the coloured capture.
colours_at() {
    local line prefix code
    line=$(tm_screen_colours | sed -n "${1}p")
    prefix=${line%%"$2"*}
    local -a state=()
    for code in $(printf '%s' "$prefix" | grep -o $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' ' '); do
        if [ "$code" = 0 ]; then state=(); else state+=("$code"); fi
    done
    echo " ${state[*]} "
}

# The terminal is back to its normal modes, main screen and visible cursor.
expect_sane_terminal() {
    tm_wait_for "$TM_PROMPT"
    # Read before the next command line, which blanks the pane and so resets these.
    [ "$(tm_format '#{alternate_on}')" = 0 ] || tm_fail "$1: still on the alternate screen"
    [ "$(tm_format '#{cursor_flag}')" = 1 ] || tm_fail "$1: cursor left hidden"
    tm_run "clear; echo \"MODES: \$(stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo|isig|icrnl)' | sort | tr '\n' ' ')\""
    tm_wait_match '^MODES: '
    local modes
    modes=$(tm_screen | grep '^MODES: ')
    [ "${modes% }" = "MODES: echo icanon icrnl isig" ] || tm_fail "$1: terminal left as '$modes'"
}

start_demo

# Code page 437 bytes 205, 130, 138, 133, 248 as their characters.
tm_expect_line 1 "═══ é è à ° ═══" "code page 437 text shown wrong"
tm_expect_line 2 "SURBRILLANCE" "highlighted word missing"

# Attribute 31: white on blue; 113: blue on light grey (16 or 8 colour forms).
has() { case "$1" in *" $2 "*) return 0 ;; esac; return 1; }
normal=$(colours_at 1 "═══")
has "$normal" 44 || tm_fail "attribute 31 background is not blue:$normal"
has "$normal" 97 || { has "$normal" 1 && has "$normal" 37; } ||
    tm_fail "attribute 31 foreground is not white:$normal"
highlight=$(colours_at 2 "SURBRILLANCE")
has "$highlight" 47 || tm_fail "attribute 113 background is not light grey:$highlight"
has "$highlight" 34 || tm_fail "attribute 113 foreground is not blue:$highlight"
has "$highlight" 1 && tm_fail "attribute 113 foreground is bright:$highlight"

# Every key of the table, in the forms terminals send it.
every_key_of_the_table() {
    while IFS='|' read -r what code; do
        send "$what"
        expect_code "$code" "$what"
    done <<'CASES'
key:Enter|13
hex:0d|13
hex:0a|13
key:C-h|8
key:BSpace|8
hex:7f|8
hex:08|8
key:Escape|27
key:C-a|1
key:C-r|18
key:Space|32
key:Up|1072
key:Down|1080
key:Left|1075
key:Right|1077
hex:1b 5b 41|1072
hex:1b 4f 44|1075
key:Home|1071
hex:1b 5b 48|1071
hex:1b 5b 31 7e|1071
key:End|1079
hex:1b 5b 46|1079
hex:1b 5b 34 7e|1079
key:PPage|1073
key:NPage|1081
key:IC|1082
key:DC|1083
key:C-DC|1147
hex:1b 5b 33 3b 35 7e|1147
key:M-Enter|1028
hex:1b 0a|1028
key:F1|1059
hex:1b 4f 50|1059
key:F3|1061
hex:1b 4f 52|1061
hex:1b 5b 31 33 7e|1061
key:F4|1062
hex:1b 4f 53|1062
key:F9|1067
key:F10|1068
text:é|130
text:°|248
text:A|65
CASES
}

# Keys the program never sees: each is followed by 'a', which must be the next key read.
keys_never_seen() {
    while read -r what; do
        send "$what"
        send text:a
        expect_code 97 "$what then a"
    done <<'CASES'
key:F12
key:M-x
key:C-Space
text:☺
hex:1b 5b 39 39 7e
CASES
}

every_key_of_the_table
keys_never_seen

# Esc twice at once is two Esc.
send "hex:1b 1b"
keys_read=$((keys_read + 1))
expect_code 27 "two Esc at once"
tm_expect_line 6 "AVANT 27" "two Esc at once: the first read as $(tm_line 6)"

# Typed characters are echoed as their code page 437 bytes; the cursor follows the model.
tm_expect_line 7 "SAISIE:  é°Aaaaaa"
[ "$(tm_line 8)" = "CURSEUR $(($(tm_format '#{cursor_x}') + 1)) $(($(tm_format '#{cursor_y}') + 1))" ] ||
    tm_fail "the terminal's cursor is not at the model's"

# A character code page 437 lacks comes as its nearest text, read key after key: the last
# key and the one before it are checked.
while IFS='|' read -r what keys before last; do
    keys_read=$((keys_read + keys - 1))
    send "text:$what"
    expect_code "$last" "$what"
    if [ "$before" != - ] && [ "$(tm_line 6)" != "AVANT $before" ]; then
        tm_fail "$what: the key before the last read as $(tm_line 6)"
    fi
done <<'CASES'
’|1|-|39
“|1|-|34
—|1|-|45
…|3|46|46
Œ|2|79|69
€|3|85|82
CASES
# One with no such text is said on the bottom line until the next key, which is read.
send "text:☺"
tm_wait_for "Caractère U+263A refusé : aucun équivalent à l'écran"
send text:a
expect_code 97 "a after ☺"
tm_screen | grep -q "U+263A" && tm_fail "the refusal stays after the next key"

# Cursor shapes: 0 hidden, 1 solid block and 2 normal shown.
for shape in 0 1 2 0; do
    send "text:$shape"
    expect_code $((48 + shape)) "cursor shape $shape"
    expected=1
    [ "$shape" = 0 ] && expected=0
    [ "$(tm_format '#{cursor_flag}')" = "$expected" ] || tm_fail "cursor shape $shape"
done

# A terminal smaller than 80x25 shows the message; enlarged, the screen comes back whole.
tm_resize 60 20
tm_wait_for "Agrandissez le terminal à 80 colonnes sur 25 lignes"
tm_resize 80 25
tm_wait_for "═══ é è à ° ═══"
tm_expect_line 2 "SURBRILLANCE" "screen not redrawn after the resize"
tm_screen | grep -q Agrandissez && tm_fail "message still shown after the resize"
send text:b
expect_code 98 "a key after the resize"

# A printer command: its own output does not reach the screen, and it runs with SIGPIPE at
# its default action (bit 13 of the ignored signals' mask clear).
send text:q
tm_wait_for "dernier code 113"
printed="$WORK"
start_demo "TALVINE_IMPRIMANTE='|echo BAVARD; grep SigIgn /proc/self/status >$printed/ignores'"
send text:P
expect_code 80 "printing"
tm_screen | grep -q BAVARD && tm_fail "the printer command wrote on the screen"
ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "$printed/ignores")
[ -n "$ignored" ] || tm_fail "the printer command did not run"
(((16#$ignored >> 12) & 1)) && tm_fail "the printer command runs with SIGPIPE ignored"

# A normal end: the terminal is given back, then the last message reaches the real stderr.
send text:q
tm_wait_for "dernier code 113"
expect_sane_terminal "after q"

# Every other way out gives the terminal back too: exit(), an uncaught exception (abort),
# and the signals, by which the program then dies.
while read -r way status; do
    start_demo
    send text:0 # hide the cursor: it must come back
    expect_code 48 "cursor hidden before $way"
    case "$way" in
    exit) send text:X ;;
    exception) send text:T ;;
    INT) tm_keys C-c ;;
    *)
        pid=$(tm_screen | sed -n 's/^PID \([0-9][0-9]*\)$/\1/p')
        [ -n "$pid" ] || tm_fail "no PID shown"
        kill "-$way" "$pid"
        ;;
    esac
    tm_wait_for "$TM_PROMPT"
    tm_run 'echo "STATUT $?"'
    tm_wait_match '^STATUT [0-9]+$'
    tm_screen | grep -qx "STATUT $status" || tm_fail "$way: wrong exit status"
    expect_sane_terminal "after $way"
done <<'CASES'
exit 3
exception 134
TERM 143
HUP 129
INT 130
CASES

# A terminal description that lacks most keys and whose Backspace is ^H: the usual
# sequences are still known, and 127 is still Backspace.
start_demo TERM=vt100
every_key_of_the_table
keys_never_seen
send text:q
tm_wait_for "dernier code 113"

echo "terminal test passed"
