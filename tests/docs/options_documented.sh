#!/usr/bin/env bash
# Every option that zorvgen --help and each zorvtool COMMAND --help list is in
# the manual page (zorvgen's page, the command's section of zorvtool's, where
# -h and --help are told once for all) and in
# the bash completion (the command's options; options with a value known as
# such; values listed as a|b offered as they are). Prints all that is missing.
# Usage: options_documented.sh ZORVGEN ZORVTOOL SOURCE_DIR
set -euo pipefail
zorvgen=$1 zorvtool=$2 source=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/help_options.sh"
source "$source/completion/zorvtool.bash"
source "$source/completion/zorvgen.bash"

missing=()

# The scdoc text of one "## COMMAND" section, or the whole page for "",
# without comments (lines starting with ";").
man_text() {
  local page=$1 section=$2
  awk -v wanted="## $section" '
    /^;/ { next }
    wanted == "## " || $0 == wanted { inside = 1; if (wanted != "## ") next }
    wanted != "## " && inside && /^#/ { inside = 0 }
    inside' "$page"
}

# Options are written in bold: *--json*.
check_man() {
  local page=$1 section=$2 option=$3
  grep -qF -- "*$option*" <(man_text "$page" "$section") ||
    missing+=("$(basename "$page") ${section:+section $section }lacks $option")
}

check_completion() {
  local command=$1 option=$2 value=$3
  local name="zorvtool $command $option"
  [[ " ${_zorvtool_options[$command]:-} " == *" $option "* ]] || missing+=("completion of $name: not offered")
  local takes_value=no
  for table in _zorvtool_option_values _zorvtool_option_files _zorvtool_free_values; do
    _zorvtool_value_of "$table" "$command" "$option" >/dev/null && takes_value=yes
  done
  if [[ -n $value && $takes_value == no ]]; then
    missing+=("completion of $name: takes a value ($value) but is not in a value table")
  elif [[ -z $value && $takes_value == yes ]]; then
    missing+=("completion of $name: a flag, but listed as taking a value")
  fi
  if [[ $value == *"|"* ]]; then
    local offered
    offered=$(_zorvtool_value_of _zorvtool_option_values "$command" "$option" || true)
    [[ $offered == "${value//|/ }" ]] || missing+=("completion of $name: offers '$offered', --help lists $value")
  fi
}

COMP_WORDS=(zorvgen -) COMP_CWORD=1 COMPREPLY=()
_zorvgen
while read -r option value; do
  check_man "$source/docs/man/zorvgen.1.scd" "" "$option"
  [[ " ${COMPREPLY[*]} " == *" $option "* ]] || missing+=("completion of zorvgen $option: not offered")
done < <("$zorvgen" --help | help_options)

commands=$(zorvtool_commands "$zorvtool")
for command in $commands; do
  [[ $command == help ]] && continue
  [[ -v "_zorvtool_options[$command]" ]] || missing+=("completion: no options for command $command")
  grep -qx "## $command" "$source/docs/man/zorvtool.1.scd" || missing+=("zorvtool.1.scd: no section ## $command")
  while read -r option value; do
    # -h and --help are the same for every command: the page tells them once.
    [[ $option == -h || $option == --help ]] || check_man "$source/docs/man/zorvtool.1.scd" "$command" "$option"
    check_completion "$command" "$option" "$value"
  done < <("$zorvtool" "$command" --help | help_options)
done
# Commands under a command ("atlas add"): a section "## atlas add" each, and
# their options in the completion under "atlas add".
for parent in "${!_zorvtool_subcommands[@]}"; do
  for sub in ${_zorvtool_subcommands[$parent]}; do
    command="$parent $sub"
    grep -qx "## $command" "$source/docs/man/zorvtool.1.scd" || missing+=("zorvtool.1.scd: no section ## $command")
    while read -r option value; do
      [[ $option == -h || $option == --help ]] || check_man "$source/docs/man/zorvtool.1.scd" "$command" "$option"
      check_completion "$command" "$option" "$value"
    done < <("$zorvtool" $parent "$sub" --help | help_options)
  done
done
for command in "${!_zorvtool_options[@]}"; do
  [[ $command == *" "* ]] && continue
  [[ " $commands " == *[[:space:]]${command}[[:space:]]* ]] || missing+=("completion offers $command, which zorvtool lacks")
done

if ((${#missing[@]})); then
  printf '%s\n' "${missing[@]}" >&2
  echo "${#missing[@]} options undocumented: add them to docs/man/*.scd and completion/zorvtool.bash" >&2
  exit 1
fi
echo "every option of --help is in the manual pages and the completion"
