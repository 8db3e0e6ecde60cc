# bash completion for voldex-cli. The commands and options are read from the program's own
# --help, so they stay as the installed program has them.

_voldex_cli_commands() {
    # The lines under "Commands:" up to the first one that is not indented: each command's first
    # line (its help lies deeper in), where "a | b ARG" names two.
    awk '/^Commands:/ { inside = 1; next }
         inside && !/^  / { exit }
         inside && /^  [a-z]/ { n = split($0, parts, / \| /)
                  for (i = 1; i <= n; i++) { split(parts[i], words, " "); if (words[1] ~ /^[a-z][a-z-]*$/) print words[1] } }'
}

_voldex_cli() {
    local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD - 1]}"
    local help
    help="$("${COMP_WORDS[0]}" --help 2>/dev/null)" || return 0
    case "$prev" in
    --catalog | --medium | --output | --from | --to)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return 0
        ;;
    --drive)
        mapfile -t COMPREPLY < <(compgen -W "A B" -- "$cur")
        return 0
        ;;
    --format)
        mapfile -t COMPREPLY < <(compgen -W "tsv csv json html" -- "$cur")
        return 0
        ;;
    --name-from)
        mapfile -t COMPREPLY < <(compgen -W "label file" -- "$cur")
        return 0
        ;;
    esac
    if [[ "$cur" == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(sed -n 's/^ *\(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' <<<"$help")" -- "$cur")
        return 0
    fi
    local index
    for ((index = 1; index < COMP_CWORD; index++)); do
        case "${COMP_WORDS[index]}" in
        --catalog | --drive | --medium | --name-from | --name | --note | --format | --disk | --output | --from | --to)
            ((index++))
            continue
            ;;
        esac
        if [[ "${COMP_WORDS[index]}" != -* ]]; then
            # A command is there already: its arguments are disks, files or images.
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return 0
        fi
    done
    mapfile -t COMPREPLY < <(compgen -W "$(_voldex_cli_commands <<<"$help")" -- "$cur")
}

complete -F _voldex_cli voldex-cli
