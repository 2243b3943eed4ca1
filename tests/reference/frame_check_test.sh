#!/usr/bin/env bash
# FrameCheck, the judge of whole screenshots, on pictures whose answer is known:
#   - a frame whose state is off by a hair (a 500th of a pixel), where a
#     wall's corner down the screen passes that close to the pixel centres and
#     so falls the other way, matches: rasterisers snap to 1/256 pixel, so
#     either way is right;
#   - the frame moved by one pixel, across or down, does not, and is beyond
#     both limits: the mean difference and the share of pixels off.
#   usage: frame_check_test.sh FRAME_CHECK WINE_RUN BITMAPS
set -uo pipefail
FRAME_CHECK="$1"
WINE_RUN="$2"
BITMAPS="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

Fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

# FrameCheck compare SHOT YAW X Z, its output on one line; the status is FrameCheck's.
Judge()
{
    local output status
    output="$(timeout 300 "$WINE_RUN" "$FRAME_CHECK" compare "$1" "$BITMAPS" "$2" "$3" "$4" </dev/null | tr -d '\r')"
    status=${PIPESTATUS[0]}
    tr '\n' ' ' <<<"$output"
    return "$status"
}

# After a 2543 ms walk and a 1947 ms turn from the start: at 320x180 the
# corner at column 185 lies within a 500th of a pixel of the centres there.
STATE=(1.487544 7.086 -10)
NEAR_STATE=(1.487534 7.086 -10)

# The reference frame of STATE, written while judging a black picture.
{ printf 'P6\n320 180\n255\n'; head -c $((320 * 180 * 3)) /dev/zero; } >"$work/black.ppm"
output="$(REFERENCE_PICTURE="$work/frame.ppm" Judge "$work/black.ppm" "${STATE[@]}")" &&
    Fail "a black picture matched the frame: $output"
[[ -s "$work/frame.ppm" ]] || Fail "FrameCheck wrote no reference frame: $output"
echo "ok: a black picture does not match: $output"

output="$(Judge "$work/frame.ppm" "${NEAR_STATE[@]}")" ||
    Fail "the frame does not match the state a hair away: $output"
echo "ok: the frame matches the state a hair away: $output"

for move in +1+0 +0+1; do
    convert "$work/frame.ppm" -roll "$move" -depth 8 "$work/moved.ppm" || Fail "convert could not move the frame"
    output="$(Judge "$work/moved.ppm" "${STATE[@]}")" && Fail "the frame moved by $move matched: $output"
    sed -n 's/.* mean=\([0-9.]*\) off=\([0-9.]*\)% (limits \([0-9.]*\) and \([0-9.]*\)%.*/\1 \3 \2 \4/p' \
        <<<"$output" | awk '{ exit !(NF == 4 && $1 > $2 && $3 > $4) }' ||
        Fail "the frame moved by $move is not beyond both limits: $output"
    echo "ok: the frame moved by $move does not match, beyond both limits: $output"
done
