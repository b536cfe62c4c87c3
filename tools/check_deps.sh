#!/bin/sh
# The Debian packages a make target needs: the one list of them. Those missing are installed with
# apt-get when this runs as root, or through `sudo -n` when that works, and named as they are;
# otherwise the script stops with the one apt-get line that installs them. Nothing else is
# downloaded.
#
#   sh tools/check_deps.sh [--check] run|test|bench|fuzz|all
#
# run: building and running talvine; test: the three programs and every test; bench and fuzz:
# those targets; all: everything .ci/run needs, with its formatting and shell checks. --check
# only says whether some are missing (status 1), and installs nothing.
seulement_verifier=false
if [ "${1:-}" = --check ]; then
    seulement_verifier=true
    shift
fi
cible=${1:-test}

paquets_run="cmake g++ make pkg-config libncurses-dev"
paquets_test="tmux python3 groff man-db hledger ledger faketime libgtest-dev libgmock-dev"
paquets_bench="libbenchmark-dev time"
paquets_fuzz="clang libclang-rt-14-dev"
paquets_ci="clang-format shellcheck"
case "$cible" in
run) paquets="$paquets_run" ;;
test) paquets="$paquets_run $paquets_test" ;;
bench) paquets="$paquets_run $paquets_bench" ;;
fuzz) paquets="$paquets_run $paquets_fuzz" ;;
all) paquets="$paquets_run $paquets_test $paquets_bench $paquets_fuzz $paquets_ci" ;;
*)
    echo "check_deps.sh: unknown target $cible (run, test, bench, fuzz or all)" >&2
    exit 2
    ;;
esac

# Whether the package is there, by the command or the file it brings.
present() {
    case "$1" in
    man-db) command -v man >/dev/null 2>&1 ;;
    time) [ -x /usr/bin/time ] ;;
    libncurses-dev) bibliotheque ncursesw /usr/include/ncursesw/curses.h ;;
    libgtest-dev) [ -f /usr/include/gtest/gtest.h ] ;;
    libgmock-dev) [ -f /usr/include/gmock/gmock.h ] ;;
    libbenchmark-dev) [ -f /usr/include/benchmark/benchmark.h ] ;;
    libclang-rt-14-dev) ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a \
        >/dev/null 2>&1 ;;
    clang) command -v clang++ >/dev/null 2>&1 ;;
    *) command -v "$1" >/dev/null 2>&1 ;;
    esac
}

# A library by pkg-config when there is one, else by its header.
bibliotheque() {
    if command -v pkg-config >/dev/null 2>&1; then
        pkg-config --exists "$1"
    else
        [ -f "$2" ]
    fi
}

manquants() {
    liste=""
    for paquet in $paquets; do
        present "$paquet" || liste="$liste $paquet"
    done
    echo "$liste"
}

manque=$(manquants)
[ -z "$manque" ] && exit 0

ligne="apt-get install$manque"
if $seulement_verifier; then
    echo "Missing Debian packages:$manque" >&2
    exit 1
fi
if [ "$(id -u)" = 0 ]; then
    par=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true >/dev/null 2>&1; then
    par="sudo -n"
else
    echo "Missing Debian packages:$manque" >&2
    echo "Install them with: $ligne" >&2
    exit 1
fi

echo "Installing the missing Debian packages:$manque (${par:+$par }$ligne)"
# A machine that has never read the package lists finds nothing to install without them.
$par env DEBIAN_FRONTEND=noninteractive apt-get update -q ||
    echo "apt-get update failed; installing from the lists already there" >&2
# shellcheck disable=SC2086
if ! $par env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $manque; then
    echo "The installation failed. Install them with: $ligne" >&2
    exit 1
fi
reste=$(manquants)
if [ -n "$reste" ]; then
    echo "Still missing after the installation:$reste" >&2
    exit 1
fi
