#!/usr/bin/env bash
# Runs the zorvtool examples of README.md word for word, after the README's map
# command, in a fresh folder whose build/src holds the executables just built.
# The examples come in the README's code blocks; each block runs on its own
# (in order, in its own folder), so that the blocks can run side by side.
# Block 1 also checks that the README names the project's version.
# Usage: readme_examples.sh README.md ZORVGEN ZORVTOOL VERSION BLOCK
#        readme_examples.sh --blocks README.md   (how many blocks hold examples)
set -euo pipefail

# The examples of every block, a line each, prefixed with the block's number.
examples_by_block() {
  awk '/^```/ { inside = !inside; if (inside) block_lines = 0; next }
       inside && /^\.\/build\/src\/zorvtool / { if (!block_lines++) ++blocks; print blocks "\t" $0 }' "$1"
}

if [[ ${1:-} == --blocks ]]; then
  examples_by_block "$2" | tail -n 1 | cut -f1
  exit 0
fi

readme=$1 zorvgen=$2 zorvtool=$3 version=$4 block=$5

if ((block == 1)); then
  grep -q "version $version" "$readme" || { echo "README.md does not name version $version" >&2; exit 1; }
fi

examples=$(examples_by_block "$readme" | awk -F'\t' -v b="$block" '$1 == b { print $2 }')
[[ -n $examples ]] || { echo "no zorvtool examples in block $block of README.md" >&2; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/build/src"
ln -s "$zorvgen" "$folder/build/src/zorvgen"
ln -s "$zorvtool" "$folder/build/src/zorvtool"
cd "$folder"

# The map command is the last step of the README's build line.
map_command=$(grep -o '\./build/src/zorvgen -s [^&]*$' "$readme" | head -n 1)
[[ -n $map_command ]] || { echo "no map command found in README.md" >&2; exit 1; }
echo "+ $map_command"
bash -c "$map_command" >/dev/null

while IFS= read -r example; do
  echo "+ $example"
  if ! bash -c "$example" >/dev/null; then
    echo "README example failed: $example" >&2
    exit 1
  fi
done <<<"$examples"
