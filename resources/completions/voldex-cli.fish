# fish completion for voldex-cli. The commands and options are read from the program's own --help,
# so they stay as the installed program has them.

function __voldex_cli_commands
    voldex-cli --help 2>/dev/null | awk '/^Commands:/ { inside = 1; next }
        inside && !/^  / { exit }
        inside && /^  [a-z]/ { n = split($0, parts, / \| /)
                 for (i = 1; i <= n; i++) { split(parts[i], w, " "); if (w[1] ~ /^[a-z][a-z-]*$/) print w[1] } }'
end

function __voldex_cli_options
    voldex-cli --help 2>/dev/null | sed -n 's/^ *\(-[a-z], \)\{0,1\}--\([a-z-]*\).*/\2/p'
end

complete -c voldex-cli -f -n __fish_use_subcommand -a '(__voldex_cli_commands)'
for option in (__voldex_cli_options)
    complete -c voldex-cli -l $option
end
complete -c voldex-cli -l drive -x -a 'A B'
complete -c voldex-cli -l format -x -a 'tsv csv json html'
complete -c voldex-cli -l name-from -x -a 'label file'
complete -c voldex-cli -l catalog -r -F
complete -c voldex-cli -l medium -r -F
complete -c voldex-cli -l output -r -F
