#!/usr/bin/env bash
# The bash completion of zorvtool and zorvgen, sourced into bash as
# bash-completion would, on a table of command lines: what each offers.
# Usage: completion_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir maps
touch old.vxl NEW.VXL shot.png world.vox notes.txt other.bin seeds.db
source "$source_dir/completion/zorvtool.bash"
source "$source_dir/completion/zorvgen.bash"

failures=0
# expect "WORDS" "OFFERED": the last word is the one being completed; the
# offered words are compared sorted.
expect() {
  local line=$1 wanted=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_${COMP_WORDS[0]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  # shellcheck disable=SC2086  # the expected words are meant to split
  wanted=$(printf '%s\n' $wanted | sort | xargs)
  if [[ $got != "$wanted" ]]; then
    echo "'$line': offered '$got', expected '$wanted'" >&2
    failures=$((failures + 1))
  fi
}

expect "zorvtool " "check info render export import generate survey find sheet diff atlas help"
expect "zorvtool s" "survey sheet"
expect "zorvtool --v" "--version"
expect "zorvtool help d" "diff"
expect "zorvtool help " "check info render export import generate survey find sheet diff atlas"
expect "zorvtool help a" "atlas"
expect "zorvtool help atlas " ""
expect "zorvtool diff --" "--help --json --picture"
expect "zorvtool check --s" "--strict"
expect "zorvtool check --fort " "east west north south"
expect "zorvtool sheet --fort w" "west"
expect "zorvtool render old.vxl --view " "top height iso"
expect "zorvtool render old.vxl -f " "png"
expect "zorvtool render old.vxl --view = i" "iso"
expect "zorvtool render old.vxl --view =" "top height iso"
expect "zorvtool export old.vxl --format " "vox heightmap colourmap txt glb"
expect "zorvtool render old.vxl --scale " ""
expect "zorvtool check -s " "maps old.vxl NEW.VXL"
expect "zorvtool diff old.vxl " "maps old.vxl NEW.VXL"
expect "zorvtool diff old.vxl NEW.VXL --picture " "maps shot.png"
expect "zorvtool render old.vxl -o " "maps shot.png"
expect "zorvtool export old.vxl -o " "maps shot.png world.vox notes.txt"
expect "zorvtool import " "maps shot.png world.vox"
expect "zorvtool import shot.png --colors " "maps shot.png"
expect "zorvtool generate 1-4 -o " "maps old.vxl NEW.VXL shot.png world.vox notes.txt other.bin seeds.db"
expect "zorvtool info o" "old.vxl"
expect "zorvtool atlas " "add status merge gallery"
expect "zorvtool atlas m" "merge"
expect "zorvtool atlas add --sh" "--shard"
expect "zorvtool atlas merge out.db --settings-differ " "ok"
expect "zorvtool atlas status " "maps seeds.db"
expect "zorvgen -" "-s -o -d -h"
expect "zorvgen -s " ""
expect "zorvgen -s 1 -o " "maps old.vxl NEW.VXL"

if ((failures)); then
  echo "$failures completions wrong" >&2
  exit 1
fi
echo "completion: every case offers what it should"
