#!/bin/sh
# Builds the libraries that the Windows exportstrings.exe and importstrings.exe
# link, as static MinGW-w64 libraries, from the source that Debian packages:
# pugixml, and of gettext only libgettextpo; beneath it the project's iconv for
# Windows (charset/), which it reads PO files in other character sets with.
# They go into build-deps/mingw-w64/ (include/, lib/, licenses/ and
# VERSIONS), where the windows preset finds them (cmake/mingw-w64.cmake).
# Each library is built again only when its version, its options or (for
# iconv) its source have changed; otherwise the run says so and changes
# nothing. The sources stay in build-deps/sources/.
#
#   scripts/build-windows-deps.sh
#
# The versions are pinned below, as the Debian release's archive gives them;
# the zip's README names them. The source packages need a deb-src entry for
# the archive of the machine's deb entries: one is added when there is none
# (as root, or with sudo). The parallel jobs are scripts/jobs.sh's
# (BUILDSTRINGS_JOBS).
set -e
cd "$(dirname "$0")/.."
root=$(pwd)

pugixml_version=1.13-0.2
gettext_version=0.21-12

deps=$root/build-deps
prefix=$deps/mingw-w64
sources=$deps/sources
work=$deps/work
triplet=x86_64-w64-mingw32
jobs=$(scripts/jobs.sh)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

say() {
  echo "build-windows-deps: $*"
}

fail() {
  echo "build-windows-deps: error: $*" >&2
  exit 1
}

# Runs a step with its output in a log, shown when the step fails.
run_logged() {
  log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "$* failed (the whole log: $log)"
  fi
}

for tool in $triplet-gcc $triplet-g++ $triplet-ar cmake make apt-get dpkg-source sha256sum; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool is not installed (scripts/setup-debian.sh --all installs what this needs)"
done

# What each library is built from and with; a change rebuilds it.
iconv_flags="-std=c++17 -O2 -Wall -Wextra -Werror -fno-exceptions -fno-rtti"
iconv_want="iconv $(cat charset/iconv.h charset/iconv_win32.cpp | sha256sum | cut -c1-16) $iconv_flags"
pugixml_options="-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF"
pugixml_want="pugixml $pugixml_version $pugixml_options"
# libgettextpo alone: no shared library, no translations of its own messages,
# none of the programs' optional parts.
gettext_options="--disable-shared --enable-static --disable-nls --disable-java --disable-csharp
  --disable-openmp --disable-curses --disable-acl --disable-c++ --without-emacs --without-git
  --without-bzip2 --without-xz --without-libiconv-prefix --without-libintl-prefix
  --with-included-libunistring --with-included-libxml --disable-dependency-tracking"
gettext_want="gettext $gettext_version $(echo $gettext_options)"

up_to_date() {
  [ -f "$prefix/stamps/$1" ] && [ "$(cat "$prefix/stamps/$1")" = "$2" ]
}

stamp() {
  mkdir -p "$prefix/stamps"
  printf '%s\n' "$2" >"$prefix/stamps/$1"
}

# A deb-src entry for each deb entry of the release's own suites, in files of
# their own (deb822 and one-line style, as the machine's entries are); the
# machine's other entries are left as they are.
source_list=/etc/apt/sources.list.d/buildstrings-deb-src
add_source_entries() {
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [ -n "$codename" ] || fail "no VERSION_CODENAME in /etc/os-release"
  stanzas=""
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && [ "$file" != "$source_list.sources" ] || continue
    # deb822 stanzas: Types deb becomes deb-src, only the release's suites are kept.
    stanzas="${stanzas:+$stanzas

}"$(awk -v codename="$codename" '
      function flush() {
        if (deb && keep) { print "Types: deb-src"; printf "%s\n", body }
        deb = 0; keep = 0; body = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1; next }
      /^Enabled:/ { if (tolower($2) == "no") deb = 0; next }
      /^Suites:/ {
        line = "Suites:"
        for (i = 2; i <= NF; i++)
          if ($i == codename || index($i, codename "-") == 1) { line = line " " $i; keep = 1 }
        body = body line "\n"; next
      }
      { body = body $0 "\n" }
      END { flush() }' "$file")
  done
  lines=""
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] && [ "$file" != "$source_list.list" ] || continue
    # One-line entries: deb [options] URI SUITE COMPONENT...
    lines="${lines:+$lines
}"$(awk -v codename="$codename" '
      $1 == "deb" {
        at = 2
        if ($2 ~ /^\[/) { while (at <= NF && $at !~ /\]$/) at++; at++ }
        suite = $(at + 1)
        if (suite == codename || index(suite, codename "-") == 1) { sub(/^deb/, "deb-src"); print }
      }' "$file")
  done
  [ -n "$stanzas$lines" ] ||
    fail "no deb entry for $codename in /etc/apt: cannot add the deb-src entry that apt-get source needs"
  if [ -n "$sudo" ] && ! command -v sudo >/dev/null 2>&1; then
    fail "apt-get source needs a deb-src entry for $codename's archive; adding it needs root or sudo"
  fi
  say "adding deb-src entries for $codename's archive in $source_list.* (apt-get source needs them)"
  [ -z "$stanzas" ] || printf '%s\n' "$stanzas" | $sudo tee "$source_list.sources" >/dev/null
  [ -z "$lines" ] || printf '%s\n' "$lines" | $sudo tee "$source_list.list" >/dev/null
  say "apt-get update"
  run_logged "$deps/apt-update.log" $sudo apt-get update
}

# The versions of source package $1 that the archive has.
archive_versions() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u | tr '\n' ' '
}

# Downloads source package $1 in version $2 into build-deps/sources/, once.
fetch_source() {
  dsc=$sources/${1}_${2#*:}.dsc
  if [ -f "$dsc" ]; then
    say "source of $1 $2 already in build-deps/sources"
    return 0
  fi
  if [ -z "$(archive_versions "$1")" ] && [ ! -f "$source_list.sources" ] && [ ! -f "$source_list.list" ]; then
    add_source_entries
  fi
  available=$(archive_versions "$1")
  case " $available " in
    *" $2 "*) ;;
    *) fail "the archive has source package $1 in version ${available:-none}, not the pinned $2 (update the pin in $0)" ;;
  esac
  mkdir -p "$sources"
  say "fetching the source of $1 $2 (apt-get source)"
  (cd "$sources" && run_logged "$deps/fetch-$1.log" apt-get source --download-only "$1=$2")
}

# Unpacks source package $1 $2 afresh into build-deps/work/, with Debian's patches.
unpack_source() {
  rm -rf "$work/$1-source"
  mkdir -p "$work"
  say "unpacking $1 $2 with Debian's patches"
  run_logged "$deps/unpack-$1.log" dpkg-source -x "$sources/${1}_${2#*:}.dsc" "$work/$1-source"
}

build_iconv() {
  if up_to_date iconv "$iconv_want"; then
    say "iconv for Windows (charset/) up to date"
    return 0
  fi
  say "building iconv for Windows from charset/ into $prefix"
  mkdir -p "$work/iconv" "$prefix/include" "$prefix/lib"
  # shellcheck disable=SC2086  # the flags are words
  run_logged "$deps/iconv.log" $triplet-g++ $iconv_flags -I"$root" -c charset/iconv_win32.cpp \
    -o "$work/iconv/iconv_win32.o"
  rm -f "$prefix/lib/libiconv.a"
  run_logged "$deps/iconv.log" $triplet-ar rcs "$prefix/lib/libiconv.a" "$work/iconv/iconv_win32.o"
  cp charset/iconv.h "$prefix/include/iconv.h"
  stamp iconv "$iconv_want"
}

build_pugixml() {
  if up_to_date pugixml "$pugixml_want"; then
    say "pugixml $pugixml_version up to date"
    return 0
  fi
  fetch_source pugixml "$pugixml_version"
  unpack_source pugixml "$pugixml_version"
  say "building pugixml $pugixml_version (static) into $prefix"
  rm -rf "$work/pugixml-build"
  # shellcheck disable=SC2086
  run_logged "$deps/pugixml.log" cmake -S "$work/pugixml-source" -B "$work/pugixml-build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DBUILDSTRINGS_WINDOWS_DEPS="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" $pugixml_options
  run_logged "$deps/pugixml.log" cmake --build "$work/pugixml-build" -j "$jobs"
  run_logged "$deps/pugixml.log" cmake --install "$work/pugixml-build"
  mkdir -p "$prefix/licenses/pugixml"
  cp "$work/pugixml-source/LICENSE.md" "$prefix/licenses/pugixml/LICENSE.md"
  rm -rf "$work/pugixml-source" "$work/pugixml-build"
  stamp pugixml "$pugixml_want"
}

build_gettext() {
  if up_to_date gettext "$gettext_want"; then
    say "libgettextpo of gettext $gettext_version up to date"
    return 0
  fi
  fetch_source gettext "$gettext_version"
  unpack_source gettext "$gettext_version"
  tools=$work/gettext-source/gettext-tools
  # Debian's patches touch configure.ac and Makefile.am files too, which a
  # full autoreconf would bring in; none of those changes concerns a static
  # libgettextpo, so the generated files are kept: marked newer than their
  # inputs, make leaves them as they are.
  touch "$tools/aclocal.m4"
  touch "$tools/configure" "$tools/config.h.in"
  find "$tools" -name Makefile.in -exec touch {} +
  say "configuring gettext-tools $gettext_version for $triplet (only libgettextpo is built)"
  rm -rf "$work/gettext-build"
  mkdir -p "$work/gettext-build"
  # shellcheck disable=SC2086
  (cd "$work/gettext-build" && run_logged "$deps/gettext-configure.log" "$tools/configure" \
    --host=$triplet --prefix="$prefix" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
    $gettext_options)
  grep -q '^#define HAVE_ICONV 1' "$work/gettext-build/config.h" ||
    fail "gettext-tools' configure did not find the iconv in $prefix (see $deps/gettext-configure.log)"
  say "building libgettextpo $gettext_version (static) into $prefix"
  run_logged "$deps/gettext-build.log" make -C "$work/gettext-build/libgettextpo" -j "$jobs"
  run_logged "$deps/gettext-build.log" make -C "$work/gettext-build/libgettextpo" install
  rm -f "$prefix/lib/libgettextpo.la"
  mkdir -p "$prefix/licenses/gettext"
  cp "$work/gettext-source/COPYING" "$prefix/licenses/gettext/COPYING"
  rm -rf "$work/gettext-source" "$work/gettext-build"
  stamp gettext "$gettext_want"
}

mkdir -p "$deps"
build_iconv
build_pugixml
build_gettext

# The versions and where they came from, for the zip's README; written only
# when they change, so that a run with everything up to date changes nothing.
release=$(. /etc/os-release && echo "$PRETTY_NAME")
printf 'source %s\npugixml %s\ngettext %s\n' "$release" "$pugixml_version" "$gettext_version" \
  >"$prefix/VERSIONS.new"
if cmp -s "$prefix/VERSIONS.new" "$prefix/VERSIONS"; then
  rm "$prefix/VERSIONS.new"
else
  mv "$prefix/VERSIONS.new" "$prefix/VERSIONS"
fi
say "done: $prefix"
