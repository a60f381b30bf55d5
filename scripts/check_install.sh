#!/usr/bin/env bash
# Checks what users install, from a finished build in build/: the engine
# installed into a temporary prefix and a program embedding it built twice
# (find_package and pkg-config); the shared library's SONAME and exports;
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

step "install into a temporary prefix; the embedding example with find_package and with pkg-config"
cmake --install build --prefix "$work/static" >/dev/null
cmake -S examples/embed -B "$work/embed-cmake" -G Ninja -DCMAKE_PREFIX_PATH="$work/static" >/dev/null
cmake --build "$work/embed-cmake" >/dev/null
c++ -std=c++17 -Wall -Wextra -o "$work/embed-pkgconfig" examples/embed/embed.cpp \
  $(PKG_CONFIG_PATH="$work/static/lib/pkgconfig" pkg-config --cflags --libs fennimarch)
for program in "$work/embed-cmake/embed" "$work/embed-pkgconfig"; do
  output=$("$program")
  grep -q '^<STR>x is 1' <<<"$output" || fail "$program: $output"
  grep -qx 'engine 1.0.0, run accepted' <<<"$output" || fail "$program: $output"
done

step "shared library: versioned SONAME, only the public interface exported"
cmake -S . -B "$work/shared" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DFENNIMARCH_BUILD_HOST=OFF -DFENNIMARCH_BUILD_TESTS=OFF -DFENNIMARCH_BUILD_BENCH=OFF >/dev/null
cmake --build "$work/shared" -j"$jobs" >/dev/null
cmake --install "$work/shared" --prefix "$work/shared-prefix" >/dev/null
library="$work/shared-prefix/lib/libfennimarch.so.1"
readelf -d "$library" | grep -q 'Library soname: \[libfennimarch.so.1\]' || fail "SONAME is not libfennimarch.so.1"
# Every exported function is in namespace fennimarch and declared in the header.
exported=$(nm -D --defined-only "$library" | c++filt | awk '$2 == "T" {print $3}' | sed 's/(.*//' | sort -u)
declared=$(grep -oE '^[A-Za-z_:<>* ]+ \*?([A-Z][A-Za-z]+)\(' engine/include/fennimarch.h | grep -oE '[A-Z][A-Za-z]+\($' |
  tr -d '(' | sed 's/^/fennimarch::/' | sort -u)
[[ "$exported" == "$declared" ]] || fail "exports differ from the header: $(diff <(echo "$declared") <(echo "$exported") || true)"
cmake -S examples/embed -B "$work/embed-shared" -G Ninja -DCMAKE_PREFIX_PATH="$work/shared-prefix" >/dev/null
cmake --build "$work/embed-shared" >/dev/null
"$work/embed-shared/embed" | grep -qx 'engine 1.0.0, run accepted' || fail "embedding the shared library"
ldd "$work/embed-shared/embed" | grep -q "$work/shared-prefix/lib/libfennimarch.so.1" || fail "not linked to the shared library"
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
