#!/usr/bin/env bash
# The committed shader listings are the build's. Each names the compiler that
# made it on its first line; where the build's compiler is another one (another
# Wine, or Windows), this says so and is skipped (77).
#   usage: shader_listings_test.sh BUILD_SHADERS_DIR SOURCE_SHADERS_DIR NAME...
set -euo pipefail
built="$1"
committed="$2"
shift 2

Compiler()
{
    [[ -s "$1" ]] || { echo "FAIL: $1 is missing" >&2; exit 1; }
    head -n1 "$1" | sed -n 's/.*compiled by \(.*\): [0-9]* instructions$/\1/p'
}

uncompared=0
for name in "$@"; do
    ours="$(Compiler "$built/$name.asm")"
    theirs="$(Compiler "$committed/$name.asm")"
    [[ -n "$ours" && -n "$theirs" ]] || { echo "FAIL: $name.asm names no compiler" >&2; exit 1; }
    if [[ "$ours" != "$theirs" ]]; then
        echo "not compared: $name.asm was made by $theirs, this build's compiler is $ours"
        uncompared=1
        continue
    fi
    if ! cmp "$committed/$name.asm" "$built/$name.asm"; then
        diff "$committed/$name.asm" "$built/$name.asm" | head -n 20 >&2 || true
        echo "FAIL: $committed/$name.asm is not the build's listing;" \
            "build the target shader-listings and review the change" >&2
        exit 1
    fi
    echo "ok: $(head -n1 "$built/$name.asm" | sed 's|^// ||')"
done
[[ $uncompared -eq 0 ]] || exit 77
