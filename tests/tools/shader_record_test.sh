#!/usr/bin/env bash
# The shader sources and containers are those that scripts/compile-shaders
# recorded in Compiled.txt: a shader edited without it fails here, in one line.
#   usage: shader_record_test.sh SHADERS_DIR
set -euo pipefail
cd "$1"
[[ -s Compiled.txt ]] || { echo "FAIL: $1/Compiled.txt is missing: run scripts/compile-shaders" >&2; exit 1; }
recorded="$(grep -E '^[0-9a-f]{64}  ' Compiled.txt || true)"
[[ -n "$recorded" ]] || { echo "FAIL: $1/Compiled.txt records no hashes: run scripts/compile-shaders" >&2; exit 1; }
for source in *.hlsl; do
    grep -q "  $source\$" <<<"$recorded" ||
        { echo "FAIL: $source has no container recorded: run scripts/compile-shaders" >&2; exit 1; }
done
changed="$(sha256sum --check --quiet <<<"$recorded" 2>/dev/null | sed -n 's/: FAILED.*//p' | paste -sd ' ' || true)"
if [[ -n "$changed" ]] || ! sha256sum --check --status <<<"$recorded"; then
    echo "FAIL: ${changed:-a recorded file} changed since the shaders were compiled: run scripts/compile-shaders" >&2
    exit 1
fi
echo "ok: $(sed -n '1s/^# Made by scripts\/compile-shaders: //p' Compiled.txt) $(awk '{ print $2 }' <<<"$recorded" | paste -sd ' ')"
