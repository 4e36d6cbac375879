#!/bin/sh
# Installs the Debian packages that building and testing need, when any is missing.
#   scripts/setup-debian.sh          the native builds, their tests and the fuzz targets
#                                    (the translation tools included)
#   scripts/setup-debian.sh --all    also MinGW-w64 and Wine for the Windows tests, and
#                                    the benchmark's tools
set -e
packages="cmake make g++ libgtest-dev clang libclang-rt-14-dev"
# exportstrings and importstrings, and the translation tools their tests run.
packages="$packages libgettextpo-dev libpugixml-dev gettext translate-toolkit libxml2-utils"
if [ "${1:-}" = "--all" ]; then
  packages="$packages g++-mingw-w64-x86-64 wine wine64 fonts-wine"
  packages="$packages libbenchmark-dev hyperfine time"
fi
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
