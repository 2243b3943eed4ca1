#!/usr/bin/env bash
# The committed files are exactly what their generator writes.
#   usage: generated_files_test.sh GENERATOR_EXE WINE_RUN COMMITTED_DIRECTORY NAME...
set -euo pipefail
generator="$1"
wineRun="$2"
committed="$3"
shift 3

output="$(mktemp -d)"
trap 'rm -rf "$output"' EXIT
"$wineRun" "$generator" "$output" </dev/null
for name in "$@"; do
    if ! cmp "$committed/$name" "$output/$name"; then
        diff "$committed/$name" "$output/$name" 2>/dev/null | head -n 20 >&2 || true
        echo "FAIL: $committed/$name is not what $(basename "$generator") writes;" \
            "rebuild the target that writes it and review the change" >&2
        exit 1
    fi
    echo "ok: $name is $(basename "$generator")'s"
done
