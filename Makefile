# Two commands: `make run` starts talvine in data/, `make test` builds everything and runs the tests.
BUILD_DIR := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
CMAKE_OPTIONS ?=

.PHONY: all build test run bench fuzz deps clean

all: build

deps:
	@sh tools/check_deps.sh

# Configured on first use, and again whenever options are given (to an existing folder too).
build: deps
	if [ -n "$(strip $(CMAKE_OPTIONS))" ] || [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then \
		cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug $(CMAKE_OPTIONS); \
	fi
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

run: build
	@mkdir -p data
	cd data && $(abspath $(BUILD_DIR))/talvine

# Speed of the file-level and whole operations, in an optimised build without sanitizers:
# the Google benchmarks, then whole runs of talvine (bench/run.sh).
bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTALVINE_SANITIZE=OFF
	cmake --build build-bench -j $(JOBS) --target talvine_bench talvine compte_plein ncurses_minimal
	cd build-bench && ./talvine_bench
	bash bench/run.sh build-bench

# The parsers under libFuzzer (clang), a fixed number of inputs each (RUNS=...).
fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DTALVINE_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	sh tools/fuzz.sh

clean:
	rm -rf $(BUILD_DIR) build-bench build-fuzz
