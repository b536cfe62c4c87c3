# `make run` starts talvine in data/, `make test` builds everything and runs the tests,
# `make install` / `make uninstall` put the programs and the manual page in PREFIX (DESTDIR
# honoured).
BUILD_DIR := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
CMAKE_OPTIONS ?=

PREFIX ?= /usr/local
DESTDIR ?=
BINDIR ?= $(PREFIX)/bin
MANDIR ?= $(PREFIX)/share/man
# The installed programs come from an optimised build without sanitizers, kept apart.
INSTALL_BUILD_DIR ?= build-install
PROGRAMS := talvine code_editor amount_check

.PHONY: all configure build test run bench fuzz deps deps-run install uninstall clean

all: build

# The Debian packages each target needs, installed when missing if this runs as root or
# through sudo -n (tools/check_deps.sh); run needs only those that build and run talvine.
deps:
	@sh tools/check_deps.sh test
deps-run:
	@sh tools/check_deps.sh run

# Configured on first use, and again whenever options are given (to an existing folder too);
# a folder configured by make run, without the tests, once more for them.
CONFIGURE_IF_NEEDED = \
	if [ -n "$(strip $(CMAKE_OPTIONS))" ] || [ ! -f $(BUILD_DIR)/CMakeCache.txt ] || \
		{ [ "$(1)" = tests ] && ! grep -q '^TALVINE_TESTS_FOUND:INTERNAL=ON' \
			$(BUILD_DIR)/CMakeCache.txt; }; then \
		cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_OPTIONS); \
	fi

configure: deps
	$(call CONFIGURE_IF_NEEDED,tests)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Only talvine is built.
run: deps-run
	$(call CONFIGURE_IF_NEEDED,talvine)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target talvine
	@mkdir -p data
	cd data && $(abspath $(BUILD_DIR))/talvine

# Speed of the file-level and whole operations, in an optimised build without sanitizers:
# the Google benchmarks, then whole runs of talvine (bench/run.sh).
bench:
	@sh tools/check_deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTALVINE_SANITIZE=OFF
	cmake --build build-bench -j $(JOBS) --target talvine_bench talvine compte_plein ncurses_minimal
	cd build-bench && ./talvine_bench
	bash bench/run.sh build-bench

# The parsers under libFuzzer (clang), a fixed number of inputs each (RUNS=...).
fuzz:
	@sh tools/check_deps.sh fuzz
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DTALVINE_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	sh tools/fuzz.sh

install: deps-run
	cmake -S . -B "$(INSTALL_BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release -DTALVINE_SANITIZE=OFF \
		$(CMAKE_OPTIONS)
	cmake --build "$(INSTALL_BUILD_DIR)" -j $(JOBS) --target $(PROGRAMS)
	install -d "$(DESTDIR)$(BINDIR)" "$(DESTDIR)$(MANDIR)/man1"
	for programme in $(PROGRAMS); do \
		install -m 755 "$(INSTALL_BUILD_DIR)/$$programme" "$(DESTDIR)$(BINDIR)/$$programme" \
			|| exit 1; \
	done
	install -m 644 man/talvine.1 "$(DESTDIR)$(MANDIR)/man1/talvine.1"

# Removes what install put there, and nothing else: the folders stay.
uninstall:
	for programme in $(PROGRAMS); do rm -f "$(DESTDIR)$(BINDIR)/$$programme"; done
	rm -f "$(DESTDIR)$(MANDIR)/man1/talvine.1"

clean:
	rm -rf $(BUILD_DIR) build-bench build-fuzz $(INSTALL_BUILD_DIR)
