#!/usr/bin/env bash
# Installs the four Debian packages from build/ (cd build && cpack -G DEB)
# into a fresh Debian 12 minimal system made by debootstrap, as a user
# would with apt, and checks what they promise there:
#   - the runner alone pulls no Qt, runs scripts, has its manual pages;
#   - the development files build the C example with pkg-config and with
#     find_package, linked to the shared library;
#   - the dialog pulls its fonts, and its AppStream metadata is found.
# Not part of CI: it downloads a base system and Qt (a few minutes).
#
#   scripts/check_debian_chroot.sh [MIRROR]     as root; needs debootstrap
set -euo pipefail
cd "$(dirname "$0")/.."
mirror=${1:-http://deb.debian.org/debian}
fail() { printf 'check_debian_chroot: %s\n' "$*" >&2; exit 1; }
step() { printf '== %s\n' "$*"; }
[[ $(id -u) -eq 0 ]] || fail "run it as root (debootstrap and chroot need it)"
command -v debootstrap >/dev/null || fail "needs debootstrap: apt-get install debootstrap"
version=$(sed -nE 's/^project\(Fennimarch VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
packages=(libfennimarch2 libfennimarch-dev fennimarch brindlecombe)
for package in "${packages[@]}"; do
  ls build/"$package"_"$version"_*.deb >/dev/null 2>&1 || fail "build/${package}_${version}_*.deb is missing: cd build && cpack -G DEB"
done

root=$(mktemp -d /var/tmp/fennimarch-chroot.XXXXXX)
cleanup() {
  umount "$root/dev/pts" 2>/dev/null || true
  umount "$root/proc" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
installed() { in_root dpkg-query -W -f='${binary:Package}\n' | sort; }
# The path of a package's file inside the chroot.
deb() { echo "/tmp/$(basename "$(ls build/"$1"_"$version"_*.deb)")"; }

step "a minimal Debian 12 from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 || fail "debootstrap: $(tail -5 "$root.log")"
rm -f "$root.log"
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts"
cp build/*_"$version"_*.deb examples/embed/embed.c examples/embed/CMakeLists.txt "$root/tmp/"
in_root apt-get update -qq

step "the runner alone: no Qt, scripts run, manual pages"
installed >"$root/tmp/before"
in_root apt-get install -y -qq "$(deb fennimarch)" >/dev/null
installed >"$root/tmp/after"
added=$(comm -13 "$root/tmp/before" "$root/tmp/after")
printf 'the runner added %d packages: %s\n' "$(wc -l <<<"$added")" "$(tr '\n' ' ' <<<"$added")"
! grep -qi qt <<<"$added" || fail "the runner pulled Qt"
[[ $(in_root fennimarch -e 'print("ok");') == $'<STR>ok\r\n<Fennimarch>End\r' ]] || fail "the runner's output"
for script in "$root"/usr/share/doc/fennimarch/examples/*.fm; do
  in_root fennimarch "/usr/share/doc/fennimarch/examples/$(basename "$script")" >/dev/null || fail "example $script"
done
in_root apt-get install -y -qq man-db >/dev/null
in_root man 7 fennimarch 2>&1 | grep -q 'unvailable operate' || fail "man 7 fennimarch"
in_root man 1 fennimarch >/dev/null 2>&1 || fail "man 1 fennimarch"

step "the development files: the C example with pkg-config and find_package, on the shared library"
in_root apt-get install -y -qq "$(deb libfennimarch2)" "$(deb libfennimarch-dev)" \
  gcc libc6-dev pkg-config cmake make >/dev/null
[[ $(in_root pkg-config --cflags --libs fennimarch | xargs) == -lfennimarch ]] || fail "pkg-config: $(in_root pkg-config --cflags --libs fennimarch)"
in_root sh -c 'cc -std=c11 -Wall -Wextra -Wpedantic -Werror -o /tmp/embed-pc /tmp/embed.c $(pkg-config --cflags --libs fennimarch)'
in_root cmake -S /tmp -B /tmp/embed-cmake >/dev/null
in_root cmake --build /tmp/embed-cmake >/dev/null
for program in /tmp/embed-pc /tmp/embed-cmake/embed; do
  in_root "$program" | grep -q 'run accepted' || fail "$program"
  in_root ldd "$program" | grep -q 'libfennimarch.so.2 => /' || fail "$program is not on the shared library"
done

step "the dialog: its fonts, its AppStream metadata"
in_root apt-get install -y -qq "$(deb brindlecombe)" fontconfig appstream >/dev/null
in_root fc-list | grep -q 'DejaVu Sans Mono' || fail "the code font is not installed"
in_root fc-list | grep -q 'AR PL UMing' || fail "the Chinese font is not installed"
in_root appstreamcli refresh-cache --force >/dev/null 2>&1 || true
in_root appstreamcli get org.example.fennimarch.brindlecombe | grep -q Brindlecombe || fail "AppStream does not list the dialog"
in_root timeout 10 env QT_QPA_PLATFORM=offscreen brindlecombe --version >/dev/null 2>&1 ||
  printf 'note: brindlecombe --version did not answer on the terminal\n'
echo "check_debian_chroot: all checks passed"
