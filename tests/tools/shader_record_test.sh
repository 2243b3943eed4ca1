#!/usr/bin/env bash
# The shader sources, containers and listings are those that
# scripts/compile-shaders recorded in Compiled.txt: a shader edited without it,
# or a listing edited by hand, fails here, in one line.
#   usage: shader_record_test.sh SHADERS_DIR
set -euo pipefail
cd "$1"
[[ -s Compiled.txt ]] || { echo "FAIL: $1/Compiled.txt is missing: run scripts/compile-shaders" >&2; exit 1; }
recorded="$(grep -E '^[0-9a-f]{64}  ' Compiled.txt || true)"
[[ -n "$recorded" ]] || { echo "FAIL: $1/Compiled.txt records no hashes: run scripts/compile-shaders" >&2; exit 1; }
for file in *.hlsl *.dxbc *.asm; do
    [[ -e "$file" ]] || continue
    grep -q "  $file\$" <<<"$recorded" || {
        echo "FAIL: $file is not recorded: run scripts/compile-shaders (for a new shader, add it to the script's SHADERS and to shaders/CMakeLists.txt first)" >&2
        exit 1
    }
done
for name in $(sed -n 's/^[0-9a-f]\{64\}  \(.*\)\.hlsl$/\1/p' <<<"$recorded"); do
    for file in "$name.dxbc" "$name.asm"; do
        grep -q "  $file\$" <<<"$recorded" ||
            { echo "FAIL: Compiled.txt records $name.hlsl but not $file: run scripts/compile-shaders" >&2; exit 1; }
    done
done
if ! report="$(sha256sum --check --quiet <<<"$recorded" 2>&1)"; then
    changed="$(sed -n 's/: FAILED.*//p' <<<"$report" | paste -sd ' ')"
    echo "FAIL: ${changed:-a recorded file} changed since the shaders were compiled: run scripts/compile-shaders" >&2
    exit 1
fi
echo "ok: $(sed -n '1s/^# Made by scripts\/compile-shaders: //p' Compiled.txt) $(awk '{ print $2 }' <<<"$recorded" | paste -sd ' ')"
