#!/usr/bin/env bash
# The committed bitmaps are exactly what the generator paints.
#   usage: bitmaps_test.sh GENERATOR_EXE WINE_RUN RESOURCES_DIRECTORY
set -euo pipefail
generator="$1"
wineRun="$2"
resources="$3"

output="$(mktemp -d)"
trap 'rm -rf "$output"' EXIT
"$wineRun" "$generator" "$output" </dev/null
for name in ceiling floor wall; do
    cmp "$resources/$name.bmp" "$output/$name.bmp"
    echo "ok: $name.bmp is the generator's"
done
