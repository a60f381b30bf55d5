#!/usr/bin/env bash
# brindlecombe's --help and --version answer on the terminal with no
# display at all (the xcb platform without DISPLAY cannot open a window, so
# any attempt would end the program); an unknown option is refused before
# the dialog opens.
#   command_line_test.sh BRINDLECOMBE
set -u
app=$1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
headless() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$app" "$@" 2>/dev/null; }

for option in --help -h; do
    out=$(headless "$option") || fail "$option: exit status $?"
    [[ $out == Usage:*"[FILE]"* && $out == *--version* ]] || fail "$option printed: $out"
done
for option in --version -v; do
    out=$(headless "$option") || fail "$option: exit status $?"
    [[ $out == "brindlecombe 1."* ]] || fail "$option printed: $out"
done
err=$(QT_QPA_PLATFORM=offscreen timeout 20 "$app" --bogus 2>&1 >/dev/null)
status=$?
[[ $status -eq 1 && $err == *"Unknown option 'bogus'"* ]] || fail "--bogus: status $status, said: $err"
[[ $failures -eq 0 ]] && echo "command line: all checks passed"
exit $((failures > 0))
