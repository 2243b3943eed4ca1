#!/usr/bin/env bash
# The release zip: exactly the program, README.txt and LICENSE.txt, in that
# order; SHA256SUMS names its sum; the program in it passes the same binary
# checks as the built one, and carries no debug sections, no build path and
# the source's time as its time stamp; README.txt and LICENSE.txt end every line
# with CR LF.
#   usage: release_test.sh ZIP SHA256SUMS SOURCE_DATE_EPOCH OBJDUMP SOURCE_DIR BUILD_DIR \
#          EXPECTED_MAGIC EXPECTED_ARCHITECTURE RESOURCES_DIR
set -euo pipefail
zip="$1" sums="$2" epoch="$3" objdump="$4" source="$5" build="$6"
shift 6
uncompared=0

Fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

[[ -s "$zip" ]] || Fail "$zip is missing"
listing="$(unzip -Z1 "$zip")" || Fail "unzip cannot list $zip"
[[ "$listing" == $'MazeWalker.exe\nREADME.txt\nLICENSE.txt' ]] ||
    Fail "$zip holds, in this order: $(tr '\n' ' ' <<<"$listing")"
echo "ok: $(basename "$zip") holds MazeWalker.exe, README.txt, LICENSE.txt"

expected="$(sha256sum "$zip" | cut -d' ' -f1)  $(basename "$zip")"
[[ "$(cat "$sums")" == "$expected" ]] || Fail "$sums says '$(cat "$sums")', the zip's sum is: $expected"
echo "ok: SHA256SUMS: $expected"

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked" || Fail "unzip cannot unpack $zip"
program="$unpacked/MazeWalker.exe"

bash "$(dirname "$0")/binary_test.sh" "$program" "$objdump" "$@"

sections="$("$objdump" -h "$program")" || Fail "objdump cannot read the packaged program"
grep -q ' \.text ' <<<"$sections" || Fail "objdump lists no .text section: $sections"
if grep -q ' \.debug' <<<"$sections"; then
    Fail "the packaged program carries debug sections: $(grep -o '\.debug[a-z_]*' <<<"$sections" | tr '\n' ' ')"
fi
echo "ok: no debug sections"

if [[ -n "$epoch" ]]; then
    stamp="$(TZ=UTC "$objdump" -p "$program" | sed -n 's/^Time\/Date\s*//p')"
    [[ "$stamp" == "$(TZ=UTC LC_ALL=C date -d "@$epoch" '+%a %b %e %H:%M:%S %Y')" ]] ||
        Fail "the time stamp is '$stamp', the source's time is $(date -u -d "@$epoch")"
    echo "ok: time stamp $stamp, the source's"
else
    echo "not compared: the tree knows no source time (neither git nor SOURCE_DATE_EPOCH)"
    uncompared=1
fi

for path in "$source" "$build"; do
    if grep -qaF "$path" "$program"; then
        Fail "the packaged program holds the build path $path"
    fi
done
echo "ok: no build path"

# The texts are for Windows: every line, the last included, ends with CR LF;
# no LF stands alone and no CR without its LF.
for text in README.txt LICENSE.txt; do
    file="$unpacked/$text"
    [[ -s "$file" ]] || Fail "$text is empty"
    lineFeeds="$(tr -cd '\n' <"$file" | wc -c)"
    carriageReturns="$(tr -cd '\r' <"$file" | wc -c)"
    linesEndingInCrLf="$(grep -c $'\r$' "$file" || true)"
    bareLine="$(grep -n -m1 -v $'\r$' "$file" || true)"
    [[ -z "$bareLine" ]] || Fail "$text: line ${bareLine%%:*} ends with LF alone: ${bareLine#*:}"
    [[ "$(tail -c2 "$file" | od -An -tx1 | tr -d ' ')" == 0d0a ]] || Fail "$text: its last line ends without CR LF"
    [[ $lineFeeds -eq $linesEndingInCrLf && $carriageReturns -eq $lineFeeds ]] ||
        Fail "$text: $lineFeeds LF, $carriageReturns CR, $linesEndingInCrLf lines ending in CR LF: a CR stands alone"
    echo "ok: $text: all $lineFeeds lines end with CR LF"
done

grep -q "^Version [0-9]" "$unpacked/README.txt" || Fail "README.txt names no version"
echo "ok: README.txt: $(grep -m1 '^Version' "$unpacked/README.txt" | tr -d '\r')"
# The rest passed; the time stamp could not be compared.
[[ $uncompared -eq 0 ]] || exit 77
