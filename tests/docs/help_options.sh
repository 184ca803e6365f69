# shellcheck shell=bash
# Reading the options a --help text lists, for the documentation tests.
# help_options < HELP: one line per option of the "Options:" part, "NAME" for
# a flag and "NAME VALUE" for an option that takes one (VALUE as --help names
# it, e.g. "top|iso"); "-o,--output FILE" gives "-o FILE" and "--output FILE".
help_options() {
  awk '
    /^Options:/ { in_options = 1; next }
    in_options && /^[^ ]/ { in_options = 0 }
    in_options && /^ +-/ {
      sub(/^ +/, "")
      split($0, columns, /  +/)
      names = columns[1]; value = ""
      if (match(names, / .*/)) { value = substr(names, RSTART + 1); names = substr(names, 1, RSTART - 1) }
      count = split(names, name, ",")
      for (i = 1; i <= count; i++) print name[i] (value == "" ? "" : " " value)
    }'
}

# The commands zorvtool --help lists.
zorvtool_commands() {
  "$1" --help | awk '/^Commands:/ { in_list = 1; next } in_list && /^[^ ]/ { in_list = 0 } in_list && NF { print $1 }'
}
