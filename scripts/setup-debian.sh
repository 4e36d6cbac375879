#!/bin/sh
# Installs the Debian packages that building and testing need, when any is missing.
#   scripts/setup-debian.sh          the native builds, their tests (with translate-toolkit's
#                                    pofilter beside checkstrings, and the translation
#                                    tools of exportstrings and importstrings), the fuzz
#                                    targets and the Debian package
#   scripts/setup-debian.sh --all    also MinGW-w64 and Wine for the Windows tests, the
#                                    benchmark's tools, lintian, chromium, the SARIF Multitool
#                                    (npm, into .ci/node_modules) that the checkstrings
#                                    tests validate their SARIF logs with, puppeteer-core
#                                    (npm, into .ci/browser) that drives chromium in the
#                                    status page's tests, as CI has them,
#                                    and the Windows libraries of the translators' programs
#                                    (scripts/build-windows-deps.sh)
set -e
packages="cmake make g++ libgtest-dev clang python3 translate-toolkit"
# exportstrings and importstrings, and the translation tools their tests run.
packages="$packages libgettextpo-dev libpugixml-dev gettext libxml2-utils"
if [ "${1:-}" = "--all" ]; then
  packages="$packages g++-mingw-w64-x86-64 wine wine64 fonts-wine"
  packages="$packages libbenchmark-dev hyperfine time python3-matplotlib"
  # The browser that the checker's status page is tested in.
  packages="$packages chromium"
fi
# The man pages, the Debian package and its proof (scripts/test-packages.sh),
# git for scripts/release.sh; with --all also the Windows zip's proof.
packages="$packages help2man dpkg-dev groff-base git lintian"
[ "${1:-}" = "--all" ] && packages="$packages unzip"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=0

# Installs those of the packages given that are not installed yet.
install_missing() {
  missing=""
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing="$missing $package"
  done
  [ -z "$missing" ] && return 0
  if [ $updated = 0 ]; then
    $sudo apt-get update
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
}

install_missing $packages
# libFuzzer comes in the runtime package of the clang that is installed.
clang_major=$(clang -dumpversion | cut -d. -f1)
install_missing "libclang-rt-$clang_major-dev"

# The SARIF Multitool, in the version CI uses, from the npm registry into
# .ci/node_modules, where the tests look for it; npm from Debian when the
# machine has none.
if [ "${1:-}" = "--all" ]; then
  command -v npm >/dev/null 2>&1 || install_missing npm
  root=$(cd "$(dirname "$0")/.." && pwd)
  if [ ! -x "$root/.ci/node_modules/.bin/sarif-multitool-linux" ]; then
    npm install --prefix "$root/.ci" --no-save --no-audit --no-fund \
      @microsoft/sarif-multitool-linux@5.7.0
    chmod u+x "$root/.ci/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
  fi
  # puppeteer-core, which drives Debian's chromium in the status page's tests,
  # in a folder of its own (npm would remove from .ci/node_modules what it was
  # not asked for); it downloads no browser.
  if [ ! -d "$root/.ci/browser/node_modules/puppeteer-core" ]; then
    PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$root/.ci/browser" --no-save --no-audit \
      --no-fund puppeteer-core@24.43.1
  fi
  # The libraries of the Windows exportstrings.exe and importstrings.exe,
  # built from Debian's source packages (once; later runs find them up to date).
  "$root/scripts/build-windows-deps.sh"
fi
