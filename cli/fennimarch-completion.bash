# bash completion for fennimarch: its options, a value after the options
# that take one, and script files (*.fm first, any file when none match).
_fennimarch() {
    local cur prev
    COMPREPLY=()
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        -e | --timeout | --memory-limit)
            return  # a script or a number: nothing to offer
            ;;
    esac
    case $cur in
        --timeout=* | --memory-limit=*)
            return
            ;;
        -*)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W $'-e\n-i\n--check\n--profile\n--raw\n--trace\n--no-replay\n--timeout=\n--memory-limit=\n-h\n--help\n-V\n--version\n--' -- "$cur"))
            # An option that takes its value after '=' wants no space.
            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
            return
            ;;
    esac
    local IFS=$'\n'
    compopt -o filenames
    COMPREPLY=($(compgen -f -X '!*.fm' -- "$cur") $(compgen -d -- "$cur"))
    [[ ${#COMPREPLY[@]} -eq 0 ]] && COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _fennimarch fennimarch
