#!/bin/sh
# Builds and runs every test: an optimised build and one with the address and
# undefined-behaviour sanitizers, the Windows programs under Wine, the .deb and
# the Windows zip (scripts/test-packages.sh), a short run of each fuzz target,
# and the benchmark's smoke test.
#
# The Windows tests, the packages' proof, the fuzz run and the benchmark smoke
# test skip with a message when their tools are missing;
# BUILDSTRINGS_REQUIRE_ALL=1 (as in CI) makes that an error. FUZZ_SECONDS sets
# the time per fuzz target (default 60).
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
require_all=${BUILDSTRINGS_REQUIRE_ALL:-}

# Prints why a step skips, or fails when everything is required.
skip() {
  if [ "$require_all" = 1 ]; then
    echo "error: $1 (required: BUILDSTRINGS_REQUIRE_ALL=1)" >&2
    exit 1
  fi
  echo "skipping $1"
}

cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

BUILDSTRINGS_REQUIRE_WINE=$require_all scripts/test-wine.sh

BUILDSTRINGS_REQUIRE_PACKAGES=$require_all scripts/test-packages.sh

if command -v clang++ >/dev/null 2>&1 && [ -n "$(find /usr/lib -name 'libclang_rt.fuzzer-x86_64.a' 2>/dev/null | head -n 1)" ]; then
  fuzz/run "${FUZZ_SECONDS:-60}"
else
  skip "the fuzz run: clang or libFuzzer not installed (Debian: clang libclang-rt-14-dev)"
fi

if command -v hyperfine >/dev/null 2>&1 && command -v msgfmt >/dev/null 2>&1 &&
   command -v python3 >/dev/null 2>&1 && [ -f /usr/include/benchmark/benchmark.h ]; then
  bench/run --smoke
else
  skip "the benchmark smoke test: not installed (Debian: libbenchmark-dev hyperfine gettext python3)"
fi
