# bash completion for zorvtool: commands, each command's options, the values
# of the options that take a fixed set, and file names by the extension the
# operand or option expects. A new option goes into its command's line of
# _zorvtool_options (tests/docs checks them against --help) and, if it
# takes a value, into _zorvtool_option_values, _zorvtool_option_files or
# _zorvtool_free_values.

declare -gA _zorvtool_options=(
  [check]="-h --help -s --strict --fort"
  [info]="-h --help -j --json"
  [render]="-h --help -o --output -v --view -s --scale --start-regions --no-legend --label -f --format"
  [export]="-h --help -o --output -f --format --surface --occlusion --seed --extensions --fort --relief --sea --trees --no-fort"
  [import]="-h --help -o --output --colours --colors --fill --no-fill"
  [generate]="-h --help -o --output --start-regions --skip-existing --no-space-check --txt --extensions --fort --relief --sea --trees --no-fort -j --jobs -q --quiet"
  [survey]="-h --help --csv --json --start-regions --fort --relief --sea --trees --no-fort --shard -j --jobs -q --quiet"
  [sheet]="-h --help -o --output -f --format --seeds -v --view --columns --tile --sort-by --desc --start-regions --fort --relief --sea --trees --no-fort -j --jobs -q --quiet"
  [diff]="-h --help -j --json -p --picture"
  [find]="-h --help -w --where -n --limit --csv --json --start-regions --fort --relief --sea --trees --no-fort --shard -j --jobs -q --quiet"
  [atlas]="-h --help"
  [atlas add]="-h --help --shard --fort --relief --sea --trees --no-fort -j --jobs -q --quiet"
  [atlas status]="-h --help"
  [atlas merge]="-h --help --settings-differ"
  [atlas gallery]="-h --help -o --output --page --count -j --jobs -q --quiet"
)
# Commands that have commands of their own.
declare -gA _zorvtool_subcommands=([atlas]="add status merge gallery")
_zorvtool_commands="check info render export import generate survey find sheet diff atlas help"

# Options with a fixed set of values, as COMMAND:OPTION (or *:OPTION for every command).
declare -gA _zorvtool_option_values=(
  [*:--fort]="east west north south"
  [*:--view]="top height iso"
  [atlas merge:--settings-differ]="ok"
  [*:-v]="top height iso"
  [render:--format]="png"
  [sheet:--format]="png"
  [sheet:-f]="png"
  [render:-f]="png"
  [export:--format]="vox heightmap colourmap txt glb"
  [export:-f]="vox heightmap colourmap txt glb"
)

# Options that take a file name, with the extensions offered ("" for any file).
declare -gA _zorvtool_option_files=(
  [render:--output]="png" [render:-o]="png"
  [sheet:--output]="png" [sheet:-o]="png"
  [export:--output]="vox png txt glb" [export:-o]="vox png txt glb"
  [import:--output]="vxl" [import:-o]="vxl"
  [import:--colours]="png" [import:--colors]="png"
  [diff:--picture]="png" [diff:-p]="png"
  [generate:--output]="" [generate:-o]=""
  [atlas gallery:--output]="" [atlas gallery:-o]=""
)

# Options that take some other value (a number, a text): nothing to offer.
declare -gA _zorvtool_free_values=(
  [render:--scale]="" [render:-s]="" [render:--label]=""
  [export:--seed]="" [*:--relief]="" [*:--sea]="" [*:--trees]="" [sheet:--seeds]="" [sheet:--columns]="" [sheet:--tile]=""
  [generate:--jobs]="" [generate:-j]="" [survey:--jobs]="" [survey:-j]="" [sheet:--jobs]="" [sheet:-j]=""
  [*:--shard]="" [*:--page]="" [find:--where]="" [find:-w]="" [find:--limit]="" [find:-n]=""
  [find:--jobs]="" [find:-j]="" [sheet:--sort-by]="" [atlas gallery:--count]=""
  [atlas add:--jobs]="" [atlas add:-j]="" [atlas gallery:--jobs]="" [atlas gallery:-j]=""
)

# The extensions of a command's operands.
declare -gA _zorvtool_operand_files=(
  [check]="vxl" [info]="vxl" [render]="vxl" [export]="vxl" [sheet]="vxl" [diff]="vxl"
  [import]="png vox"
  [atlas add]="db" [atlas status]="db" [atlas merge]="db" [atlas gallery]="db"
)

# File names ending in one of the extensions (lower or upper case), and
# folders to go on in.
_zorvtool_files() {
  local current=$1 extensions=$2
  if [[ -z $extensions ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$current" || true)
  else
    local list=${extensions// /|}
    local pattern="!*.@($list|${list^^})"
    mapfile -t COMPREPLY < <(
      compgen -d -- "$current" || true
      shopt -s extglob
      compgen -f -X "$pattern" -- "$current" || true
    )
  fi
  compopt -o filenames 2>/dev/null || true
}

_zorvtool_value_of() {
  local table=$1 command=$2 option=$3
  local -n values=$table
  if [[ -v "values[$command:$option]" ]]; then
    printf '%s' "${values[$command:$option]}"
    return 0
  elif [[ -v "values[*:$option]" ]]; then
    printf '%s' "${values[*:$option]}"
    return 0
  fi
  return 1
}

_zorvtool() {
  local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # bash splits --option=value at the "=": the option is the word before it.
  if [[ $previous == = ]] && ((COMP_CWORD >= 2)); then
    previous=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $current == = ]]; then
    previous=${COMP_WORDS[COMP_CWORD - 1]} current=""
  fi
  local command="" word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    [[ $word == -* ]] && continue
    if [[ -z $command ]]; then
      command=$word
      [[ -v "_zorvtool_subcommands[$command]" ]] || break
    else
      command="$command $word"  # the command's own command: "atlas add"
      break
    fi
  done
  if [[ -v "_zorvtool_subcommands[$command]" && $current != -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${_zorvtool_subcommands[$command]}" -- "$current")
    return 0
  fi
  if [[ -z $command ]]; then
    if [[ $current == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "-h --help --version" -- "$current")
    else
      mapfile -t COMPREPLY < <(compgen -W "$_zorvtool_commands" -- "$current")
    fi
    return 0
  fi
  if [[ $command == help ]]; then
    # help describes one command of the first level: zorvtool help COMMAND.
    [[ $previous == help ]] && mapfile -t COMPREPLY < <(compgen -W "${_zorvtool_commands/ help/}" -- "$current")
    return 0
  fi
  local values
  if values=$(_zorvtool_value_of _zorvtool_option_values "$command" "$previous"); then
    mapfile -t COMPREPLY < <(compgen -W "$values" -- "$current")
    return 0
  fi
  if values=$(_zorvtool_value_of _zorvtool_option_files "$command" "$previous"); then
    _zorvtool_files "$current" "$values"
    return 0
  fi
  _zorvtool_value_of _zorvtool_free_values "$command" "$previous" >/dev/null && return 0
  if [[ $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "${_zorvtool_options[$command]}" -- "$current")
  elif [[ -v "_zorvtool_operand_files[$command]" ]]; then
    _zorvtool_files "$current" "${_zorvtool_operand_files[$command]}"
  fi
  return 0
}
complete -F _zorvtool zorvtool
