#!/usr/bin/env bash
# Checks what users install, from a finished build in build/: the engine
# installed into temporary prefixes, static and shared, and the embedding
# examples built against each (find_package and pkg-config, C and C++); the
# shared library's SONAME and exports;
# the Debian package (contents, lintian, the runner run from the unpacked
# tree); the MIME type; the editor syntax definition.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)
step() { printf '== %s\n' "$*"; }
fail() { printf 'check_install: %s\n' "$*" >&2; exit 1; }

# The embedding examples against an installed engine in `prefix`, found with
# find_package (C) and with pkg-config (C, and C++ through the C++ layer);
# `static` asks pkg-config for what a static library needs.
check_embedding() {
  local prefix=$1 kind=$2 pc_dir pc_static=""
  pc_dir=$(dirname "$(find "$prefix" -name fennimarch.pc)")
  [[ $kind == static ]] && pc_static=--static
  local rpath=""
  [[ $kind == shared ]] && rpath="-Wl,-rpath,$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir fennimarch)"
  cmake -S examples/embed -B "$work/embed-$kind" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/embed-$kind" >"$work/embed-$kind.log" || fail "find_package example ($kind): $(cat "$work/embed-$kind.log")"
  ! grep -q 'warning:' "$work/embed-$kind.log" || fail "find_package example ($kind) warns: $(cat "$work/embed-$kind.log")"
  local flags
  flags="$(PKG_CONFIG_PATH="$pc_dir" pkg-config $pc_static --cflags --libs fennimarch) $rpath"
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
cmake -S . -B "$work/shared" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DFENNIMARCH_BUILD_HOST=OFF -DFENNIMARCH_BUILD_TESTS=OFF -DFENNIMARCH_BUILD_BENCH=OFF >/dev/null
cmake --build "$work/shared" -j"$jobs" >/dev/null
cmake --install "$work/shared" --prefix "$work/shared-prefix" >/dev/null
library=$(find "$work/shared-prefix" -name "libfennimarch.so.$soversion")
[[ -n $library ]] || fail "no libfennimarch.so.$soversion installed"
readelf -d "$library" | grep -q "Library soname: \[libfennimarch.so.$soversion\]" || fail "SONAME is not libfennimarch.so.$soversion"
# Every exported function is one the header declares, and each is exported.
exported=$(nm -D --defined-only "$library" | awk '$2 == "T" {print $3}' | sort -u)
declared=$(grep -E '^FENNIMARCH_API ' engine/include/fennimarch.h | grep -oE '\bfennimarch_[a-z_]+\(' | tr -d '(' | sort -u)
[[ "$exported" == "$declared" ]] || fail "exports differ from the header: $(diff <(echo "$declared") <(echo "$exported") || true)"
check_embedding "$work/shared-prefix" shared
"$work/shared-prefix/bin/fennimarch" -e 'print(1);' | grep -q '<NUM>1' || fail "the runner on the shared library"

step "Debian package"
(cd build && cpack -G DEB >/dev/null)
package=$(ls build/fennimarch_*.deb)
dpkg-deb --info "$package" >"$work/info"
grep -E '^ (Package|Version|Depends):' "$work/info"
grep -q '^ Depends:.*libedit2' "$work/info" || fail "computed dependencies lack libedit2"
grep -q '^ Depends:.*libqt6widgets6' "$work/info" || fail "computed dependencies lack Qt 6 Widgets"
dpkg-deb --contents "$package" | awk '{print $6}' >"$work/contents"
for path in ./usr/bin/fennimarch ./usr/bin/brindlecombe ./usr/include/fennimarch.h ./usr/lib/libfennimarch.a \
  ./usr/lib/cmake/Fennimarch/FennimarchConfig.cmake ./usr/lib/pkgconfig/fennimarch.pc \
  ./usr/share/man/man1/fennimarch.1.gz ./usr/share/man/man1/brindlecombe.1.gz ./usr/share/doc/fennimarch/copyright \
  ./usr/share/mime/packages/fennimarch.xml ./usr/share/org.kde.syntax-highlighting/syntax/fennimarch.xml \
  ./usr/share/applications/brindlecombe.desktop; do
  grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
dpkg-deb -x "$package" "$work/unpacked"
"$work/unpacked/usr/bin/fennimarch" --version | grep -q 'MIT License' || fail "the unpacked runner's --version"
[[ $("$work/unpacked/usr/bin/fennimarch" -e 'x = 2;' -e 'print(x * 21);') == $'<Fennimarch>End\r\n<NUM>42\r\n<Fennimarch>End\r' ]] ||
  fail "the unpacked runner's output"
lintian --fail-on error "$package" | tee "$work/lintian"
! grep -q '^E:' "$work/lintian" || fail "lintian reports errors"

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
