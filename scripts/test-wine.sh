#!/bin/sh
# Builds the Windows programs with MinGW-w64 and runs the end-to-end suite
# against them under Wine, headless (ctest -L wine). Without MinGW or Wine it
# skips with a message, unless BUILDSTRINGS_REQUIRE_WINE=1 (as in CI): then
# that is an error.
#   BUILDSTRINGS_WIN_BUILD     the Windows build folder (default build-win)
#   BUILDSTRINGS_WINE_BUILD    the build machine's folder of the suite (default build-wine)
#   BUILDSTRINGS_WINE_SKIP_STATUS  the exit status of a skip (default 0)
set -e
cd "$(dirname "$0")/.."
jobs=$(scripts/jobs.sh)
win_build=${BUILDSTRINGS_WIN_BUILD:-build-win}
wine_build=${BUILDSTRINGS_WINE_BUILD:-build-wine}

missing=""
command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 ||
  missing="$missing x86_64-w64-mingw32-g++ (Debian: g++-mingw-w64-x86-64)"
if ! command -v wineserver >/dev/null 2>&1 || ! wine --version >/dev/null 2>&1; then
  missing="$missing wine (Debian: wine wine64)"
fi
if [ -n "$missing" ]; then
  if [ "${BUILDSTRINGS_REQUIRE_WINE:-}" = 1 ]; then
    echo "error: the Windows tests are required (BUILDSTRINGS_REQUIRE_WINE=1), but not installed:$missing" >&2
    exit 1
  fi
  echo "skipping the Windows tests: not installed:$missing"
  exit "${BUILDSTRINGS_WINE_SKIP_STATUS:-0}"
fi

cmake --preset windows -B "$win_build"
cmake --build "$win_build" -j "$jobs"
cmake --preset wine -B "$wine_build" -DBUILDSTRINGS_WINDOWS_BUILD="$(cd "$win_build" && pwd)"
cmake --build "$wine_build" -j "$jobs" --target wine_tests
ctest --test-dir "$wine_build" -L wine --no-tests=error --output-on-failure
