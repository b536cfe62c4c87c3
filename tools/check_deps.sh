#!/bin/sh
# Stops the build with the list of Debian packages that are missing; nothing is downloaded.
missing=""
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v g++ >/dev/null 2>&1 || missing="$missing g++"
command -v make >/dev/null 2>&1 || missing="$missing make"
command -v pkg-config >/dev/null 2>&1 || missing="$missing pkg-config"
command -v tmux >/dev/null 2>&1 || missing="$missing tmux"
command -v faketime >/dev/null 2>&1 || missing="$missing faketime"
command -v python3 >/dev/null 2>&1 || missing="$missing python3"
# The manual page is rendered, and the exported journal read back, by the tests.
command -v groff >/dev/null 2>&1 || missing="$missing groff"
command -v man >/dev/null 2>&1 || missing="$missing man-db"
command -v hledger >/dev/null 2>&1 || missing="$missing hledger"
command -v ledger >/dev/null 2>&1 || missing="$missing ledger"
if command -v pkg-config >/dev/null 2>&1; then
    pkg-config --exists ncursesw || missing="$missing libncurses-dev"
else
    [ -f /usr/include/ncursesw/curses.h ] || missing="$missing libncurses-dev"
fi
[ -f /usr/include/gtest/gtest.h ] || missing="$missing libgtest-dev"
[ -f /usr/include/gmock/gmock.h ] || missing="$missing libgmock-dev"
[ -f /usr/include/benchmark/benchmark.h ] || missing="$missing libbenchmark-dev"
if [ -n "$missing" ]; then
    echo "Missing Debian packages:$missing" >&2
    echo "Install them with: apt-get install$missing" >&2
    exit 1
fi
