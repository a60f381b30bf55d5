#!/usr/bin/env bash
# Checks what users install, from a finished build in build/: the engine
# installed into temporary prefixes, static and shared, and the embedding
# examples built against each (find_package and pkg-config, C and C++); the
# shared library's SONAME and exports; the four Debian packages (contents,
# dependencies, control files, lintian, the runner run from the unpacked
# tree); the MIME type; the editor syntax definition; the AppStream metadata.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
libdir=lib/$(gcc -print-multiarch)
step() { printf '== %s\n' "$*"; }
fail() { printf 'check_install: %s\n' "$*" >&2; exit 1; }

# The embedding examples against an installed engine in `prefix`, found with
# find_package (C) and with pkg-config (C, and C++ through the C++ layer).
# Both libraries are installed: `static` picks the static one (CMake's
# Fennimarch_USE_STATIC_LIBS, the archive by name for the linker) and asks
# pkg-config for what it needs.
check_embedding() {
  local prefix=$1 kind=$2 pc_dir pc_static="" cmake_static=OFF
  pc_dir=$(dirname "$(find "$prefix" -name fennimarch.pc)")
  [[ $kind == static ]] && pc_static=--static && cmake_static=ON
  local rpath=""
  [[ $kind == shared ]] && rpath="-Wl,-rpath,$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir fennimarch)"
  cmake -S examples/embed -B "$work/embed-$kind" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DFennimarch_USE_STATIC_LIBS=$cmake_static >/dev/null
  cmake --build "$work/embed-$kind" >"$work/embed-$kind.log" || fail "find_package example ($kind): $(cat "$work/embed-$kind.log")"
  ! grep -q 'warning:' "$work/embed-$kind.log" || fail "find_package example ($kind) warns: $(cat "$work/embed-$kind.log")"
  local flags
  flags="$(PKG_CONFIG_PATH="$pc_dir" pkg-config $pc_static --cflags --libs fennimarch) $rpath"
  [[ $kind == static ]] && flags=${flags/-lfennimarch /-l:libfennimarch.a }
  cc -std=c11 -Wall -Wextra -Wpedantic -Werror -o "$work/embed-c-$kind" examples/embed/embed.c $flags
  c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -o "$work/embed-cpp-$kind" examples/embed/embed.cpp $flags
  # The C interface carries no standard-library types: a host built with
  # the other string ABI works as well.
  c++ -std=c++17 -D_GLIBCXX_USE_CXX11_ABI=0 -o "$work/embed-cpp-old-abi-$kind" examples/embed/embed.cpp $flags
  for program in "$work/embed-$kind/embed" "$work/embed-c-$kind" "$work/embed-cpp-$kind" "$work/embed-cpp-old-abi-$kind"; do
    output=$("$program") || fail "$program failed: $output"
    [[ $(grep -c '^<STR>x is [321]' <<<"$output") == 3 ]] || fail "$program: $output"
    grep -qx 'last = done' <<<"$output" || fail "$program lists no variables: $output"
    grep -qx "engine $version (header $version), run accepted" <<<"$output" || fail "$program: $output"
    if [[ $kind == shared ]]; then
      ldd "$program" | grep -q "$prefix/.*libfennimarch.so.$soversion" || fail "$program is not linked to the shared library"
    else
      ! ldd "$program" | grep -q libfennimarch || fail "$program is linked to a shared engine"
    fi
  done
}
version=$(sed -nE 's/^project\(Fennimarch VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
soversion=${version%%.*}

step "static library: the embedding examples with find_package and pkg-config"
cmake --install build --prefix "$work/static" >/dev/null
check_embedding "$work/static" static

step "shared library: versioned SONAME, only the C interface exported, the embedding examples"
# The build with -DBUILD_SHARED_LIBS=ON checks how the runner and the
# embedding examples link and install against a shared engine, which
# link-time optimisation does not change; the library that ships, optimised
# whole, is the one build/ installed above, checked here too.
cmake -S . -B "$work/shared" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DFENNIMARCH_WHOLE_PROGRAM=OFF \
  -DFENNIMARCH_BUILD_HOST=OFF -DFENNIMARCH_BUILD_TESTS=OFF -DFENNIMARCH_BUILD_BENCH=OFF >/dev/null
cmake --build "$work/shared" -j"$jobs" >/dev/null
cmake --install "$work/shared" --prefix "$work/shared-prefix" >/dev/null
declared=$(grep -E '^FENNIMARCH_API ' engine/include/fennimarch.h | grep -oE '\bfennimarch_[a-z_]+\(' | tr -d '(' | sort -u)
for prefix in "$work/static" "$work/shared-prefix"; do
  library=$(find "$prefix" -name "libfennimarch.so.$soversion")
  [[ -n $library ]] || fail "no libfennimarch.so.$soversion installed in $prefix"
  readelf -d "$library" | grep -q "Library soname: \[libfennimarch.so.$soversion\]" || fail "SONAME is not libfennimarch.so.$soversion"
  # Every exported function is one the header declares, and each is exported.
  exported=$(nm -D --defined-only "$library" | awk '$2 == "T" {print $3}' | sort -u)
  [[ "$exported" == "$declared" ]] || fail "$library: exports differ from the header: $(diff <(echo "$declared") <(echo "$exported") || true)"
done
check_embedding "$work/shared-prefix" shared
"$work/shared-prefix/bin/fennimarch" -e 'print(1);' | grep -q '<NUM>1' || fail "the runner on the shared library"

step "Debian packages: four, split as Debian splits a library and its programs, lintian clean"
rm -f build/*.deb
(cd build && cpack -G DEB >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
deb() { ls build/"$1"_"$version"_*.deb; }
field() { dpkg-deb --field "$(deb "$1")" "$2"; }
contents() { dpkg-deb --contents "$(deb "$1")" | awk '{print $6}'; }
has() {
  local package=$1; shift
  for path in "$@"; do contents "$package" | grep -qx "./$path" || fail "$package lacks $path"; done
}
has libfennimarch2 "usr/$libdir/libfennimarch.so.2" "usr/share/doc/libfennimarch2/copyright"
has libfennimarch-dev usr/include/fennimarch.h usr/include/fennimarch.hpp "usr/$libdir/libfennimarch.a" "usr/$libdir/libfennimarch.so" \
  "usr/$libdir/cmake/Fennimarch/FennimarchConfig.cmake" "usr/$libdir/pkgconfig/fennimarch.pc"
has fennimarch usr/bin/fennimarch usr/share/man/man1/fennimarch.1.gz usr/share/man/man7/fennimarch.7.gz \
  usr/share/doc/fennimarch/fennimarch-reference.html usr/share/doc/fennimarch/examples/countdown.fm \
  usr/share/org.kde.syntax-highlighting/syntax/fennimarch.xml usr/share/bash-completion/completions/fennimarch
has brindlecombe usr/bin/brindlecombe usr/share/man/man1/brindlecombe.1.gz usr/share/applications/brindlecombe.desktop \
  usr/share/mime/packages/fennimarch.xml usr/share/metainfo/org.example.fennimarch.brindlecombe.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/brindlecombe.svg
for package in libfennimarch2 libfennimarch-dev fennimarch brindlecombe; do
  printf '%s: %s\n' "$package" "$(field "$package" Depends)"
done
field fennimarch Depends | grep -q libedit2 || fail "the runner's dependencies lack libedit2"
! field fennimarch Depends | grep -qi 'qt' || fail "the runner pulls Qt"
field brindlecombe Depends | grep -q libqt6widgets6 || fail "the dialog's dependencies lack Qt 6 Widgets"
field brindlecombe Depends | grep -q fonts-dejavu-core || fail "the dialog does not depend on its code font"
field brindlecombe Recommends | grep -q fonts-arphic-uming || fail "the dialog does not recommend its Chinese font"
field libfennimarch-dev Depends | grep -qx "libfennimarch2 (= $version)" || fail "the development files do not need their library"
for package in libfennimarch2 libfennimarch-dev brindlecombe; do
  for relation in Breaks Replaces; do
    [[ $(field "$package" "$relation") == "fennimarch (<< 2.0.0)" ]] || fail "$package lacks $relation on the single package"
  done
done
dpkg-deb --ctrl-tarfile "$(deb libfennimarch2)" | tar -t | sort >"$work/control-files"
grep -qx './shlibs' "$work/control-files" && grep -qx './symbols' "$work/control-files" &&
  grep -qx './triggers' "$work/control-files" || fail "the library lacks shlibs, symbols or triggers: $(cat "$work/control-files")"
! grep -qE './post(inst|rm)' "$work/control-files" || fail "the library calls ldconfig from maintainer scripts"
dpkg-deb --info "$(deb libfennimarch2)" shlibs | grep -qx "libfennimarch 2 libfennimarch2 (>= $version)" ||
  fail "shlibs: $(dpkg-deb --info "$(deb libfennimarch2)" shlibs)"
dpkg-deb -x "$(deb libfennimarch-dev)" "$work/dev-unpacked"
[[ $(pkg-config --cflags --libs "$work/dev-unpacked/usr/$libdir/pkgconfig/fennimarch.pc" | xargs) == "-lfennimarch" ]] ||
  fail "the packaged pkg-config file: $(pkg-config --cflags --libs "$work/dev-unpacked/usr/$libdir/pkgconfig/fennimarch.pc")"
grep -qx 'includedir=${prefix}/include' "$work/dev-unpacked/usr/$libdir/pkgconfig/fennimarch.pc" &&
  grep -qx 'prefix=/usr' "$work/dev-unpacked/usr/$libdir/pkgconfig/fennimarch.pc" || fail "the pkg-config file's directories"
dpkg-deb -x "$(deb fennimarch)" "$work/unpacked"
"$work/unpacked/usr/bin/fennimarch" --version | grep -q 'MIT License' || fail "the unpacked runner's --version"
[[ $("$work/unpacked/usr/bin/fennimarch" -e 'x = 2;' -e 'print(x * 21);') == $'<Fennimarch>End\r\n<NUM>42\r\n<Fennimarch>End\r' ]] ||
  fail "the unpacked runner's output"
for script in "$work"/unpacked/usr/share/doc/fennimarch/examples/*.fm; do
  "$work/unpacked/usr/bin/fennimarch" "$script" >/dev/null || fail "the installed example $script"
done
lintian -iIE --pedantic --fail-on error,warning,info,pedantic --profile debian build/*_"$version"_*.deb ||
  fail "lintian has findings"

step "upgrade from the single package of version 1: the split packages take its files over"
# A stand-in for the old package: its name and version, and the paths that
# now belong to other packages. dpkg refuses to overwrite another package's
# file unless the new one replaces it; --auto-deconfigure is what apt passes.
mkdir -p "$work/old/DEBIAN"
printf '%s\n' 'Package: fennimarch' 'Version: 1.0.0' 'Architecture: all' \
  'Maintainer: Fennimarch developers <fennimarch@example.org>' 'Description: the single package of version 1' \
  ' Its paths, without content.' >"$work/old/DEBIAN/control"
for path in usr/bin/fennimarch usr/bin/brindlecombe usr/include/fennimarch.h usr/lib/libfennimarch.a \
  usr/share/man/man1/brindlecombe.1.gz usr/share/applications/brindlecombe.desktop \
  usr/share/mime/packages/fennimarch.xml usr/share/doc/fennimarch/copyright; do
  mkdir -p "$work/old/$(dirname "$path")" && echo old >"$work/old/$path"
done
dpkg-deb --root-owner-group --build "$work/old" "$work/old.deb" >/dev/null
root="$work/dpkg-root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends -i "$work/old.deb" >/dev/null 2>&1 || fail "installing the stand-in package"
dpkg --root="$root" --force-depends --auto-deconfigure -i build/*_"$version"_*.deb >"$work/upgrade.log" 2>&1 ||
  fail "upgrading: $(grep -v 'is not installed\|depends on\|dependency problems' "$work/upgrade.log")"
[[ $(dpkg --root="$root" -S /usr/include/fennimarch.h) == "libfennimarch-dev: /usr/include/fennimarch.h" &&
   $(dpkg --root="$root" -S /usr/bin/brindlecombe) == "brindlecombe: /usr/bin/brindlecombe" ]] ||
  fail "the files did not move to their new packages"
[[ ! -e $root/usr/lib/libfennimarch.a ]] || fail "the old package's library is left behind"

step "AppStream metadata, alone and in the installed tree of the dialog"
appstreamcli validate --pedantic --no-net packaging/brindlecombe.metainfo.xml
dpkg-deb -x "$(deb brindlecombe)" "$work/dialog-unpacked"
appstreamcli validate-tree --pedantic --no-net "$work/dialog-unpacked"

step "MIME type of .fm files, and the desktop entry opening them"
mkdir -p "$work/mime/packages"
cp packaging/fennimarch-mime.xml "$work/mime/packages/fennimarch.xml"
XDG_DATA_DIRS="$work" update-mime-database "$work/mime"
grep -q '^50:text/x-fennimarch:\*\.fm$' "$work/mime/globs2" || fail "*.fm is not text/x-fennimarch"
desktop-file-validate host/resources/brindlecombe.desktop
grep -qx 'MimeType=text/x-fennimarch;' host/resources/brindlecombe.desktop || fail "the desktop entry does not open .fm files"

step "editor syntax definition, loaded by the highlighter of its format"
mkdir -p "$work/xdg/org.kde.syntax-highlighting/syntax"
cp packaging/fennimarch-syntax.xml "$work/xdg/org.kde.syntax-highlighting/syntax/fennimarch.xml"
XDG_DATA_DIRS="$work/xdg:/usr/share" QT_QPA_PLATFORM=offscreen kate-syntax-highlighter -f ansi --syntax-trace format \
  tests/packaging/highlight_sample.fm >"$work/highlighted" 2>"$work/highlighter-errors"
[[ ! -s "$work/highlighter-errors" ]] || fail "the definition does not load cleanly: $(cat "$work/highlighter-errors")"
sed 's/\x1b\[[0-9;]*[mK]//g' "$work/highlighted" >"$work/trace"
for format in Keyword Built-in Number String Comment Operator Error; do
  grep -qw -- "$format" "$work/trace" || fail "the sample shows no $format"
done
echo "check_install: all checks passed"
