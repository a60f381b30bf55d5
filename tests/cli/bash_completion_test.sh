#!/usr/bin/env bash
# The runner's bash completion: what it offers in the usual places, and
# that its options are exactly those the runner's --help lists.
#   bash_completion_test.sh COMPLETION_FILE RUNNER
set -u
completion=$(realpath "$1")
runner=$(realpath "$2")
failures=0
source "$completion" 2>/dev/null
compopt() { :; }  # only works inside a real completion

# Completes the words given, the last one being completed.
offers() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _fennimarch
    [[ ${#COMPREPLY[@]} -eq 0 ]] || printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}
expect() {
    local want=$1
    shift
    local got
    got=$(offers "$@")
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$*' offers '$got', expected '$want'"
        failures=$((failures + 1))
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch a.fm b.fm notes.txt && mkdir sub

expect "--timeout= " fennimarch --ti
expect "--check " fennimarch --ch
expect "-V " fennimarch -V
expect "a.fm b.fm sub " fennimarch ""
expect "notes.txt " fennimarch no
expect "" fennimarch --timeout ""
expect "" fennimarch -e ""
expect "" fennimarch --memory-limit=1

# The options offered and the options of --help, as sorted lists.
offered=$(offers fennimarch - | tr ' ' '\n' | sed 's/=$//' | grep -v '^--$' | grep . | sort)
documented=$("$runner" --help | grep -oE '^ +-[^ ]+( |, --[^ =]+)?' | tr ',' '\n' | tr -d ' ' | sed 's/=.*//' | grep . | sort)
if [[ $offered != "$documented" ]]; then
    echo "FAIL: completion offers"; echo "$offered"; echo "but --help lists"; echo "$documented"
    failures=$((failures + 1))
fi
[[ $failures -eq 0 ]] && echo "bash completion: all checks passed"
exit $((failures > 0))
