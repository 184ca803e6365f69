#!/usr/bin/env bash
# Runs the zorvtool examples of README.md word for word, after the README's map
# command, in a fresh folder whose build/src holds the executables just built.
# Also checks that the README names the project's version.
# Usage: readme_examples.sh README.md ZORVGEN ZORVTOOL VERSION
set -euo pipefail

readme=$1 zorvgen=$2 zorvtool=$3 version=$4

grep -q "version $version" "$readme" || { echo "README.md does not name version $version" >&2; exit 1; }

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

examples=$(grep '^\./build/src/zorvtool ' "$readme")
[[ -n $examples ]] || { echo "no zorvtool examples found in README.md" >&2; exit 1; }
while IFS= read -r example; do
  echo "+ $example"
  if ! bash -c "$example" >/dev/null; then
    echo "README example failed: $example" >&2
    exit 1
  fi
done <<<"$examples"
