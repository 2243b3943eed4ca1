#!/usr/bin/env bash
# The compiled shaders of two build trees hold the same bytes: the bytecode does
# not depend on which configuration's compiler made it.
#   usage: shader_bytes_test.sh SHADERS_DIR PEER_SHADERS_DIR NAME...
set -euo pipefail
here="$1"
peer="$2"
shift 2

# Prints the byte array and its length from a generated source.
Bytecode()
{
    [[ -s "$1" ]] || { echo "FAIL: $1 is missing" >&2; exit 1; }
    sed -n '/^const unsigned char/,$p' "$1"
}

for name in "$@"; do
    ours="$(Bytecode "$here/$name.cpp")"
    theirs="$(Bytecode "$peer/$name.cpp")"
    size="$(sed -n 's/.*_SIZE = \([0-9]*\);/\1/p' <<<"$ours")"
    [[ -n "$size" && "$size" -gt 0 ]] || { echo "FAIL: $name has no bytecode" >&2; exit 1; }
    if [[ "$ours" != "$theirs" ]]; then
        echo "FAIL: $name differs between $here and $peer" >&2
        diff <(echo "$ours") <(echo "$theirs") | head -n 20 >&2
        exit 1
    fi
    echo "ok: $name, $size bytes, the same in both trees"
done
