# bash completion for vwks: its subcommands, their options, the values of the
# options that take a fixed set, and file names everywhere else.
_vwks() {
    local cur prev words cword
    _init_completion || return

    local commands="convert identify ranges dump"
    local host="--codepage --format-id --filter --fail-allocation"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            convert | identify | ranges | dump) command=${words[i]}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    case $prev in
        --to) COMPREPLY=($(compgen -W "html json csv text xlsx" -- "$cur")); return ;;
        --columns) COMPREPLY=($(compgen -W "32 50 64" -- "$cur")); return ;;
        --format-id) COMPREPLY=($(compgen -W "836 837 838" -- "$cur")); return ;;
        --out-dir) _filedir -d; return ;;
        -o | --output | --manifest | --filter) _filedir; return ;;
        --codepage | --range | --page | --max-output | -j | --jobs | --fail-allocation) return ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        case $command in
            convert) options="-o --output --out-dir --to --range --page --columns --no-formulas --no-csv-guard
                              --max-output -j --jobs -r --recursive --manifest --skip-existing -q --quiet $host" ;;
            identify) options="--json -j --jobs $host" ;;
            ranges) options="--json $host" ;;
            dump) options="-o --output --range --columns --no-formulas --max-output $host" ;;
        esac
        COMPREPLY=($(compgen -W "--help $options" -- "$cur"))
        return
    fi
    local word
    for word in "${words[@]}"; do
        if [[ $word == -r || $word == --recursive ]]; then
            _filedir -d
            return
        fi
    done
    _filedir
}
complete -F _vwks vwks
