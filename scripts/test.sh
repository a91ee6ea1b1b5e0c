#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (optimised, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test through
# CTest, then builds the fuzz targets with clang and runs each for a fixed
# number of runs, and runs the tests of threaded code under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=${KVX_JOBS:-$(nproc)}

# ccache keys on paths relative to the checkout, so a fresh clone in another
# folder reuses what an earlier build of the same sources compiled.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# The test binaries use precompiled headers; ccache caches those compiles only
# when told to trust the header's time stamps and defines.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"

# The tests run optimised (-O1): a fault that only optimised code shows, such
# as a value read before it is set that the unoptimised stack happens to hold
# steady, fails here as it would in the release build. -O1 costs about half
# as much again to compile as -O0; -O2 costs more than twice as much.
# Line tables only (-g1): the sanitizers' reports keep their file and line,
# and the build takes a third less time.
# The benchmarks are built where they run, in the release build (README).
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
  -DKVX_SANITIZE=ON -DKVX_BUILD_BENCH=OFF
cmake --build build-test -j"$jobs"

# The fuzz targets run a fixed number of inputs: -O1 keeps them quick to run
# and cheaper to compile than -O2, line tables keep the reports' lines.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DKVX_BUILD_FUZZ=ON -DKVX_SANITIZE=ON -DKVX_BUILD_TESTS=OFF -DKVX_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target kvx_fuzzers

# The tests of threaded code once more, under ThreadSanitizer: only they and
# the libraries they link are built (tests/tsan/CMakeLists.txt lists them).
# Debian's Qt is not built with it; tests/tsan.supp keeps what happens inside
# Qt out of the reports.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVX_TSAN=ON -DKVX_BUILD_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target kvx_tsan_tests

ctest --test-dir build-fuzz --output-on-failure -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs"
