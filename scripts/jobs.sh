#!/bin/sh
# Prints how many jobs the builds and tests run at once: BUILDSTRINGS_JOBS
# when it is set (a whole number from 1 on), else the number of processors.
# Every script takes its count from here (scripts/test.sh, test-wine.sh,
# release.sh, fuzz/run, bench/run), and so does a build by hand:
#
#   cmake --build build -j "$(scripts/jobs.sh)"
#   BUILDSTRINGS_JOBS=4 scripts/test.sh
jobs=${BUILDSTRINGS_JOBS:-}
if [ -z "$jobs" ]; then
  jobs=$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
fi
case $jobs in
  ''|*[!0-9]*|0*)
    echo "scripts/jobs.sh: BUILDSTRINGS_JOBS must be a whole number from 1 on, not '$jobs'" >&2
    exit 2 ;;
esac
echo "$jobs"
