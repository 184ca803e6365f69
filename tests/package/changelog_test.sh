#!/usr/bin/env bash
# The package's Debian changelog, made from a small CHANGELOG.md: the newest
# section's items whole, UTF-8 and CMake's list characters (; [ ]) included.
# Usage: changelog_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1 source=$2
here=$source/tests/package
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SOURCE_DATE_EPOCH=0 "$cmake" -DCHANGELOG="$here/changelog_fixture.md" -DOUTPUT="$work/changelog" -DVERSION=9.9.9 \
  "-DMAINTAINER=A <a@example.org>" -P "$source/cmake/debian_changelog.cmake"
diff -u "$here/changelog_expected" "$work/changelog"
echo "debian changelog: the newest section, whole"
