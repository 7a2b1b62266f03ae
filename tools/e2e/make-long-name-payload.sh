#!/usr/bin/env bash
# Makes a payload whose one failing entry has a name of 40,000 characters: the
# archiver's only error line then names it and is longer than the installer's 32 KB
# log buffer. Everything else is the sample payload, so the program is installed and
# only the run's result can tell that it failed.
# Usage: make-long-name-payload.sh <payload.7z> <output.7z>
set -euo pipefail
source=$1 output=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source" "$work/payload.7z"
printf 'never installed\r\n' > "$work/long.txt"
(cd "$work" && 7zz a -t7z "$work/payload.7z" long.txt >/dev/null)
7zz rn "$work/payload.7z" long.txt "$(printf 'n%.0s' $(seq 40000))" >/dev/null
mkdir -p "$(dirname "$output")"
mv "$work/payload.7z" "$output"
