#!/bin/sh
# Builds the release packages into dist/ from a clean tree: the committed
# files (git archive HEAD) are copied into a fresh folder, built there with
# the release and windows presets, and packed with cpack: the Debian package
# buildstrings_<version>_<arch>.deb and the Windows zip
# buildstrings-<version>-win64.zip, each with its .sha256. Then
# scripts/test-packages.sh proves both, installing the .deb and running the
# Windows suite on the zip's programs; a part it cannot run is an error unless
# BUILDSTRINGS_REQUIRE_PACKAGES=0.
#   scripts/release.sh
set -e
cd "$(dirname "$0")/.."
jobs=$(scripts/jobs.sh)

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "error: a release is made from a git checkout of the project (with git installed)" >&2
  exit 1
fi
if [ -n "$(git status --porcelain)" ]; then
  echo "error: the tree has changes that are not committed (see git status); a release is made from a commit" >&2
  exit 1
fi
commit=$(git rev-parse --short HEAD)
# The man pages are dated by the commit, not by the day of the build.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git archive HEAD | tar -x -C "$work"

# Quiet steps; the log of one that fails is shown.
step() {
  echo "release: $1"
  shift
  if ! "$@" >"$work/step.log" 2>&1; then
    cat "$work/step.log" >&2
    echo "release: FAILED: $*" >&2
    exit 1
  fi
}

step "configuring $commit (release preset)" cmake --preset release -S "$work" -DBUILD_TESTING=OFF
step "building $commit (release preset)" cmake --build "$work/build" -j "$jobs"
step "configuring $commit (windows preset)" cmake --preset windows -S "$work" \
  -DBUILDSTRINGS_WINDOWS_DEPS="$(pwd)/build-deps/mingw-w64"
step "building $commit (windows preset)" cmake --build "$work/build-win" -j "$jobs"
step "configuring the Windows suite (wine preset)" cmake --preset wine -S "$work" \
  -DBUILDSTRINGS_WINDOWS_BUILD="$work/build-win"
step "building the Windows suite (wine preset)" cmake --build "$work/build-wine" -j "$jobs" --target wine_tests
step "packing the .deb" cpack --config "$work/build/CPackConfig.cmake" -B "$work/packages"
step "packing the .zip" cpack --config "$work/build-win/CPackConfig.cmake" -B "$work/packages"

rm -rf dist
mkdir dist
cp "$work/packages"/*.deb "$work/packages"/*.zip "$work/packages"/*.sha256 dist/
BUILDSTRINGS_REFERENCE_BUILD="$work/build" BUILDSTRINGS_WINE_BUILD="$work/build-wine" \
  BUILDSTRINGS_REQUIRE_PACKAGES=${BUILDSTRINGS_REQUIRE_PACKAGES:-1} scripts/test-packages.sh dist
echo "release: $commit in dist/:"
(cd dist && ls -l -- *.deb *.zip && cat -- *.sha256)
