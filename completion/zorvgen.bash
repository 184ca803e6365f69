# bash completion for zorvgen: its three options, and .vxl names for -o.
_zorvgen() {
  local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case $previous in
    -s) return 0 ;;
    -o)
      mapfile -t COMPREPLY < <(compgen -d -- "$current" || true; shopt -s extglob; compgen -f -X '!*.@(vxl|VXL)' -- "$current" || true)
      compopt -o filenames 2>/dev/null || true
      return 0
      ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "-s -o -d -h" -- "$current")
  return 0
}
complete -F _zorvgen zorvgen
