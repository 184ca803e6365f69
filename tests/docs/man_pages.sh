#!/usr/bin/env bash
# The built manual pages: mandoc -T lint has nothing to say about them, and
# man renders each with its name and sections.
# Usage: man_pages.sh PAGE...
set -euo pipefail
for tool in mandoc man; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/setup installs it" >&2; exit 1; }
done
status=0
for page in "$@"; do
  lint=$(mandoc -T lint "$page" 2>&1 || true)
  if [[ -n $lint ]]; then
    echo "$lint" >&2
    status=1
  fi
  name=$(basename "$page" .1)
  rendered=$(MANWIDTH=80 man -l "$page" 2>&1)
  for heading in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$heading\$" <<<"$rendered" || { echo "$name: man -l shows no $heading" >&2; status=1; }
  done
  grep -q "^       $name - " <<<"$rendered" || { echo "$name: man -l shows no name line" >&2; status=1; }
done
((status == 0)) && echo "manual pages: lint-clean and rendered"
exit "$status"
