# shellcheck shell=bash
# Runs programs in a real terminal for end-to-end tests: a private tmux server, one pane of
# exactly 80x25 with a plain bash in it. Source this file, then:
#   tm_start                 start the pane (bash, prompt "e2e$ ", in the current folder)
#   tm_run 'command'         type a command line into the pane's shell and press Enter; a
#                            command line that clears the screen first has the pane blanked
#                            before it is typed, so that no wait can match what an earlier
#                            step left on the screen
#   tm_type 'text'           send literal text
#   tm_keys Enter Up C-a ... send named keys (tmux key names)
#   tm_wait_for 'text'       wait (bounded) until the pane shows the text
#   tm_wait_match 'regex'    wait (bounded) until a line of the pane matches the regex
#   tm_expect_line N 'text' [why]   wait (bounded) until line N of the pane reads the text
#   tm_expect_line_match N 'regex' [why]   ... until it matches the regex
#   tm_until 'why' COMMAND...      run COMMAND until it succeeds (bounded), else fail with why
#   tm_screen, tm_screen_colours, tm_line N, tm_format '#{...}', tm_resize W H, tm_fail 'why'
# Every wait is bounded by TM_TIMEOUT seconds (default 30) and fails the test, printing the
# pane, when the text never shows. The server is killed when the script exits.

TM_SOCKET="talvine-e2e-$$-${RANDOM}"
TM_TARGET="e2e"
TM_TIMEOUT="${TM_TIMEOUT:-30}"
TM_PROMPT='e2e$'

tm() { tmux -L "$TM_SOCKET" -f /dev/null "$@"; }

tm_cleanup() { tm kill-server >/dev/null 2>&1 || true; }
trap tm_cleanup EXIT

# The terminal type inside the pane: TM_TERM if set, else tmux's own when this system
# describes it.
tm_terminal_type() {
    if [ -n "${TM_TERM:-}" ]; then
        echo "$TM_TERM"
    elif infocmp tmux-256color >/dev/null 2>&1; then echo tmux-256color; else echo screen; fi
}

tm_start() {
    command -v tmux >/dev/null || { echo "FAIL: tmux is not installed" >&2; exit 1; }
    tm start-server \; \
        set-option -g default-terminal "$(tm_terminal_type)" \; \
        set-option -g status off \; \
        set-option -g default-size 80x25 \; \
        new-session -d -s "$TM_TARGET" -x 80 -y 25 \
        "env PS1='$TM_PROMPT ' bash --norc --noprofile" ||
        { echo "FAIL: tmux could not start" >&2; exit 1; }
    local size
    size=$(tm_format '#{pane_width}x#{pane_height}')
    [ "$size" = 80x25 ] || tm_fail "the pane is $size, not 80x25"
    tm_wait_for "$TM_PROMPT"
}

tm_type() { tm send-keys -t "$TM_TARGET" -l -- "$1"; }
tm_keys() { tm send-keys -t "$TM_TARGET" -- "$@"; }
# True when the command line clears the screen before anything else it shows.
tm_clears_first() {
    case "$1" in
    clear\;* | "clear &&"* | *"&& clear &&"* | *"&& clear;"*) return 0 ;;
    esac
    return 1
}
tm_run() {
    if tm_clears_first "$1"; then
        # The shell's own clear is drawn later, once it has read the line: until then the
        # last screen would still answer a wait. Blanking the pane here is done before the
        # line is typed, in the server's order.
        tm send-keys -R -t "$TM_TARGET" \; clear-history -t "$TM_TARGET"
    fi
    tm_type "$1"
    tm_keys Enter
}

tm_screen() { tm capture-pane -p -t "$TM_TARGET"; }
tm_screen_colours() { tm capture-pane -p -e -t "$TM_TARGET"; }
tm_line() { tm_screen | sed -n "${1}p"; }
tm_format() { tm display-message -p -t "$TM_TARGET" "$1"; }
tm_resize() { tm resize-window -t "$TM_TARGET" -x "$1" -y "$2"; }

tm_fail() {
    echo "FAIL: $1" >&2
    echo "--- pane ($(tm_format '#{pane_width}x#{pane_height}' 2>/dev/null)) ---" >&2
    tm_screen >&2 2>/dev/null
    echo "--- end of pane ---" >&2
    exit 1
}

# tm_wait_until GREP_OPTION PATTERN: polls the pane until grep finds the pattern.
tm_wait_until() {
    local tries=$((TM_TIMEOUT * 20))
    while [ "$tries" -gt 0 ]; do
        tm_screen | grep -q "$1" -- "$2" && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    tm_fail "the pane never showed '$2' within ${TM_TIMEOUT} s"
}
tm_wait_for() { tm_wait_until -F "$1"; }
tm_wait_match() { tm_wait_until -E "$1"; }

# tm_until WHY COMMAND...: runs COMMAND until it succeeds, failing with WHY after TM_TIMEOUT
# seconds; for a check of a screen that its program may still be drawing.
tm_until() {
    local why="$1" tries=$((TM_TIMEOUT * 20))
    shift
    until "$@"; do
        [ "$tries" -gt 0 ] || tm_fail "$why"
        sleep 0.05
        tries=$((tries - 1))
    done
}

# Fails unless screen line $1 comes to read exactly $2 within TM_TIMEOUT seconds: a screen
# is drawn in several writes, so a line read at once may still be the one before.
tm_expect_line() { tm_expect_line_with "$1" "$2" -Fx "${3:-}"; }
# The same for an extended regular expression, with the failure's words in $3 if given.
tm_expect_line_match() { tm_expect_line_with "$1" "$2" -E "${3:-}"; }
tm_expect_line_with() {
    local line tries=$((TM_TIMEOUT * 20))
    while :; do
        line=$(tm_line "$1")
        printf '%s\n' "$line" | grep -q "$3" -- "$2" && return 0
        if [ "$tries" -le 0 ]; then
            [ -n "${4:-}" ] && tm_fail "$4"
            tm_fail "line $1 is '$line', expected '$2'"
        fi
        sleep 0.05
        tries=$((tries - 1))
    done
}
