#!/bin/sh
# Builds and runs every test: an optimised build and one with the address and
# undefined-behaviour sanitizers, one with ThreadSanitizer (the batch and
# the watch on several threads), the Windows programs under Wine, the .deb and
# the Windows zip (scripts/test-packages.sh), a short run of each fuzz target,
# and the benchmark's smoke test. Ends with one line per step, under it each
# test or part that skipped, and "all N steps passed" (nothing skipped), "N of
# N steps passed (M parts of them skipped, named above)", or how many failed
# (exit status 1).
#
#   scripts/test.sh           everything (about ten minutes, three of them fuzzing)
#   scripts/test.sh --quick   the two native builds and their tests only
#
# The Windows tests, the packages' proof, the fuzz run and the benchmark smoke
# test skip with a message when their tools are missing;
# BUILDSTRINGS_REQUIRE_ALL=1 (as in CI) makes that an error. FUZZ_SECONDS sets
# the time per fuzz target (default 60), BUILDSTRINGS_JOBS the parallel jobs
# of every build and test run (default: every processor; scripts/jobs.sh).
set -e
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  -h|--help) sed -n '2,18s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "scripts/test.sh: unknown option '$1' (try --help)" >&2; exit 2 ;;
esac
jobs=$(scripts/jobs.sh)
require_all=${BUILDSTRINGS_REQUIRE_ALL:-}
skipped_status=77  # a step's exit status when it skipped

# Prints why a step skips, or fails when everything is required.
skip() {
  if [ "$require_all" = 1 ]; then
    echo "error: $1 (required: BUILDSTRINGS_REQUIRE_ALL=1)" >&2
    exit 1
  fi
  echo "skipping $1"
  exit $skipped_status
}

release_tests() {
  cmake --preset release
  cmake --build --preset release -j "$jobs"
  ctest --preset release -j "$jobs"
}

sanitizer_tests() {
  cmake --preset asan
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs"
}

thread_sanitizer_tests() {
  cmake --preset tsan
  cmake --build --preset tsan -j "$jobs"
  ctest --preset tsan -j "$jobs"
}

windows_tests() {
  BUILDSTRINGS_REQUIRE_WINE=$require_all BUILDSTRINGS_WINE_SKIP_STATUS=$skipped_status \
    scripts/test-wine.sh
}

package_tests() {
  BUILDSTRINGS_REQUIRE_PACKAGES=$require_all scripts/test-packages.sh
}

fuzz_run() {
  if command -v clang++ >/dev/null 2>&1 && libfuzzer_links; then
    fuzz/run "${FUZZ_SECONDS:-60}"
  else
    skip "the fuzz run: clang or its libFuzzer not installed (scripts/setup-debian.sh installs them)"
  fi
}

# True when clang++ links a fuzz target: its libFuzzer for this machine's
# architecture is there.
libfuzzer_links() {
  probe=$(mktemp -d "${TMPDIR:-/tmp}/buildstrings-fuzzprobe.XXXXXX")
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  linked=0
  clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || linked=1
  rm -rf "$probe"
  return $linked
}

bench_smoke() {
  if command -v hyperfine >/dev/null 2>&1 && command -v msgfmt >/dev/null 2>&1 &&
     command -v python3 >/dev/null 2>&1 && [ -f /usr/include/benchmark/benchmark.h ]; then
    bench/run --smoke
  else
    skip "the benchmark smoke test: not installed (Debian: libbenchmark-dev hyperfine gettext python3)"
  fi
}

# Runs one step in a subshell that stops at its first failure, and notes
# its outcome and time for the summary, with every part that it skipped: a
# test that ctest reports as skipped, or a line "skipping ..." of a script.
summary=""
steps=0
failed=0
skipped=0
skipped_parts=0
logs=$(mktemp -d "${TMPDIR:-/tmp}/buildstrings-test.XXXXXX")
trap 'rm -rf "$logs"' EXIT
step() {
  name=$1
  shift
  echo "==> $name"
  started=$(date +%s)
  log=$logs/step.log
  set +e
  { (set -e; "$@"); echo $? >"$log.status"; } 2>&1 | tee "$log"
  status=$(cat "$log.status")
  set -e
  seconds=$(($(date +%s) - started))
  steps=$((steps + 1))
  if [ "$status" -eq 0 ]; then
    outcome="passed "
  elif [ "$status" -eq $skipped_status ]; then
    outcome="skipped"
    skipped=$((skipped + 1))
  else
    outcome="FAILED "
    failed=$((failed + 1))
  fi
  summary="$summary$outcome  $name (${seconds} s)
"
  parts=$( (sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/test \1/p' "$log"
            sed -n 's/^skipping \(.*\)$/\1/p' "$log") | sort -u)
  if [ -n "$parts" ] && [ "$status" -ne $skipped_status ]; then
    skipped_parts=$((skipped_parts + $(printf '%s\n' "$parts" | wc -l)))
    summary="$summary$(printf '%s\n' "$parts" | sed 's/^/           skipped: /')
"
  fi
}

step "optimised build and tests (build/)" release_tests
step "sanitizer build and tests (build-asan/)" sanitizer_tests
if [ $quick = 0 ]; then
  step "ThreadSanitizer build and tests (build-tsan/)" thread_sanitizer_tests
  step "Windows programs under Wine (build-win/, build-wine/)" windows_tests
  step "the .deb and the Windows zip (scripts/test-packages.sh)" package_tests
  step "fuzz targets, ${FUZZ_SECONDS:-60} s each (build-fuzz/)" fuzz_run
  step "benchmark smoke test (build-bench/)" bench_smoke
fi

echo
printf '%s' "$summary"
if [ $failed -gt 0 ]; then
  echo "$failed of $steps steps failed"
  exit 1
fi
parts_note=""
if [ $skipped_parts -eq 1 ]; then
  parts_note=" (1 part of them skipped, named above)"
elif [ $skipped_parts -gt 1 ]; then
  parts_note=" ($skipped_parts parts of them skipped, named above)"
fi
if [ $skipped -gt 0 ]; then
  echo "$((steps - skipped)) of $steps steps passed$parts_note, $skipped skipped"
elif [ $skipped_parts -gt 0 ]; then
  echo "$steps of $steps steps passed$parts_note"
else
  echo "all $steps steps passed"
fi
