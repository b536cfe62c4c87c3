#!/bin/bash
# The packages make installs on a machine that lacks some, with a stand-in apt-get: a PATH
# holding the real tools but one, a fake apt-get that logs its calls and brings the command
# of each package it installs, and a fake id and sudo for each way of being allowed to
# install. Each case: which target, which tools are gone, who runs it; then the status, the
# apt-get calls made and what is said.
set -u
. "$(dirname "$0")/e2e_lib.sh" || exit 1
SCRIPT="$SOURCES/tools/check_deps.sh"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

REELS="cmake g++ make pkg-config tmux python3 groff man hledger ledger faketime sh env ls true"
for outil in $REELS; do
    type -P "$outil" >/dev/null || fail "$outil is needed to build the stand-in PATH"
done

# A fresh bin/ for one case: the real tools except those named, and the stand-ins.
prepare() {
    rm -rf "${WORK:?}/bin" "$WORK/apt.log"
    mkdir "$WORK/bin"
    for outil in $REELS; do
        case " $* " in *" $outil "*) continue ;; esac
        ln -s "$(type -P "$outil")" "$WORK/bin/$outil"
    done
    cat >"$WORK/bin/apt-get" <<EOF
#!/bin/sh
echo "\${PAR_SUDO:-}apt-get \$* DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-}" >>"$WORK/apt.log"
[ "\${FAUX_APT:-}" = echec ] && exit 100
[ "\$1" = install ] || exit 0
[ "\${FAUX_APT:-}" = rien ] && exit 0
for paquet in "\$@"; do
    case "\$paquet" in -*|install) continue ;; esac
    printf '#!/bin/sh\n' >"$WORK/bin/\$paquet"
    /bin/chmod +x "$WORK/bin/\$paquet"
done
EOF
    cat >"$WORK/bin/id" <<'EOF'
#!/bin/sh
echo "${FAUX_UID:-0}"
EOF
    cat >"$WORK/bin/sudo" <<'EOF'
#!/bin/sh
[ "${FAUX_SUDO:-}" = oui ] || { echo "sudo: a password is required" >&2; exit 1; }
[ "$1" = -n ] && shift
PAR_SUDO="sudo " exec "$@"
EOF
    /bin/chmod +x "$WORK/bin/apt-get" "$WORK/bin/id" "$WORK/bin/sudo"
    [ "${SANS_SUDO:-}" = oui ] && rm "$WORK/bin/sudo"
    return 0
}

# cas NAME "VARIABLES" "TOOLS GONE" STATUS "APT CALLS" "SAID" ARGS...
# APT CALLS: the log of apt-get, its lines joined by " | "; SAID: a text that the standard
# output and error hold.
cas() {
    local nom=$1 variables=$2 absents=$3 statut=$4 appels=$5 dit=$6
    shift 6
    (
        # shellcheck disable=SC2086,SC2163
        [ -z "$variables" ] || export $variables
        # shellcheck disable=SC2086
        prepare $absents
    )
    local sortie obtenu
    # shellcheck disable=SC2086
    sortie=$(env -i HOME="$WORK" PATH="$WORK/bin" $variables /bin/sh "$SCRIPT" "$@" 2>&1)
    obtenu=$?
    [ "$obtenu" = "$statut" ] || fail "$nom: status $obtenu, expected $statut: $sortie"
    local log=""
    [ -f "$WORK/apt.log" ] && log=$(paste -sd'|' "$WORK/apt.log" | sed 's/|/ | /g')
    [ "$log" = "$appels" ] || fail "$nom: apt-get calls [$log], expected [$appels]"
    case "$sortie" in
    *"$dit"*) ;;
    *) fail "$nom: output does not hold \"$dit\": $sortie" ;;
    esac
}

UPDATE="apt-get update -q DEBIAN_FRONTEND=noninteractive"
INSTALLE="apt-get install -y -q faketime DEBIAN_FRONTEND=noninteractive"
LIGNE="Install them with: apt-get install faketime"

cas "root, a test-only tool gone" "FAUX_UID=0" "faketime" 0 "$UPDATE | $INSTALLE" \
    "Installing the missing Debian packages: faketime" test
[ -x "$WORK/bin/faketime" ] || fail "the installed tool is not there afterwards"
cas "make run needs no test-only tool" "FAUX_UID=1000" "faketime" 0 "" "" run
cas "through sudo -n" "FAUX_UID=1000 FAUX_SUDO=oui" "faketime" 0 \
    "sudo $UPDATE | sudo $INSTALLE" "(sudo -n apt-get install faketime)" test
cas "sudo asks for a password" "FAUX_UID=1000 FAUX_SUDO=non" "faketime" 1 "" "$LIGNE" test
cas "no sudo at all" "FAUX_UID=1000 SANS_SUDO=oui" "faketime" 1 "" "$LIGNE" test
cas "apt-get fails" "FAUX_UID=0 FAUX_APT=echec" "faketime" 1 "$UPDATE | $INSTALLE" \
    "The installation failed. $LIGNE" test
cas "apt-get installs nothing" "FAUX_UID=0 FAUX_APT=rien" "faketime" 1 "$UPDATE | $INSTALLE" \
    "Still missing after the installation: faketime" test
cas "make run installs only what talvine needs" "FAUX_UID=0" "faketime g++ tmux" 0 \
    "$UPDATE | apt-get install -y -q g++ DEBIAN_FRONTEND=noninteractive" \
    "Installing the missing Debian packages: g++" run
cas "every test tool gone" "FAUX_UID=0" "faketime tmux hledger" 0 \
    "$UPDATE | apt-get install -y -q tmux hledger faketime DEBIAN_FRONTEND=noninteractive" \
    "missing Debian packages: tmux hledger faketime" test
cas "--check installs nothing" "FAUX_UID=0" "faketime" 1 "" "Missing Debian packages: faketime" \
    --check test
cas "nothing missing" "FAUX_UID=0" "" 0 "" "" test

# The Makefile's two targets ask for their own packages: make run goes on without faketime,
# make test stops at the one apt-get line when it may not install.
prepare faketime
(
    cd "$SOURCES" || exit 1
    env -i HOME="$WORK" PATH="$WORK/bin" FAUX_UID=1000 SANS_SUDO=oui make -s deps-run
) >"$WORK/run.log" 2>&1 || fail "make deps-run needs a test-only tool: $(cat "$WORK/run.log")"
rm -f "$WORK/bin/sudo"
(
    cd "$SOURCES" || exit 1
    env -i HOME="$WORK" PATH="$WORK/bin" FAUX_UID=1000 make -s deps
) >"$WORK/test.log" 2>&1 && fail "make deps goes on without faketime"
grep -qx "$LIGNE" "$WORK/test.log" || fail "make deps does not print the line: $(cat "$WORK/test.log")"
[ ! -f "$WORK/apt.log" ] || fail "make deps called apt-get without the right to"
echo "PASS"
