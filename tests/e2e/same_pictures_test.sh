#!/usr/bin/env bash
# Every Direct3D configuration in CONFIGURATIONS (values of WINE_D3D_CONFIG,
# dxvk for DXVK in place of Wine's Direct3D 11, or peer for the program
# PEER_PROGRAM of another build of the same source, run by PEER_WINE_RUN and
# watched by that build's PEER_PROBE; separated by spaces) draws the start view
# as this program does in Wine's default configuration, pixel by pixel within a
# small tolerance. The comparison is shown to fail on a picture with one wall
# repainted and on the view after a short turn.
source "$(dirname "$0")/lib.sh"

# SAME_PICTURES_DIR names a folder that keeps the pictures for a look.
UsePictures "${SAME_PICTURES_DIR:-}"

# Tolerance: the mean difference over all channels, in levels of 255, and the
# share of channels (in percent) more than 2 levels apart.
MAX_MEAN_LEVELS=0.1
MAX_SHARE_PERCENT=0.1

# Shoot FILE [KEY] [ENVIRONMENT...]: the settled start view of a fresh
# program, or the settled view after a short hold of KEY, which Escape then
# ends.
Shoot()
{
    local file="$1" key="$2"
    shift 2
    StartProgram "$@"
    ProbeInto answer window "$START_MS" || ProgramGone "the window did not appear ($*): $answer"
    [[ -z "$key" ]] || HoldUntilChanged "$key"
    SettledScreenshot "$file"
    SendProgramKeys Escape
    WaitForExit
    Check "exit code after Escape ($*)" 0 "$EXIT_CODE" exit
}

# HoldUntilChanged KEY: holds KEY down from the settled start view until the
# screen shows another picture, however long a frame takes: a fixed short hold
# can begin and end between two frames, and then nothing turns.
HoldUntilChanged()
{
    local key="$1" before="$pictures/held-before.ppm" now="$pictures/held-now.ppm"
    SettledScreenshot "$pictures/held-before.png"
    # Taken as the shots below are: import writes 16-bit PPM, convert from PNG
    # 8-bit, and such a pair would always differ.
    TakeScreenshot "$before"
    SettleSeconds
    local allowed="$SETTLE_ALLOWED"
    local deadline=$((SECONDS + allowed)) changed=0
    FocusProgram
    xdotool keydown "$key"
    while ((SECONDS < deadline)); do
        timeout "$SCREENSHOT_SECONDS" import -window root "ppm:$now" ||
            { xdotool keyup "$key"; Fail "import could not take a screenshot"; }
        if ! cmp -s "$before" "$now"; then
            changed=1
            break
        fi
    done
    xdotool keyup "$key"
    [[ $changed -eq 1 ]] || ProgramGone "holding $key changed nothing on the screen within $allowed s"
    rm -f "$before" "$now"
}

# Sets MEAN and SHARE for two pictures; succeeds when they are within
# tolerance. Fails the test when a measurement cannot be made.
SamePicture()
{
    local difference="$pictures/difference.png"
    rm -f "$difference"
    convert "$1" "$2" -compose difference -composite -depth 8 "$difference" ||
        Fail "convert could not compare $1 with $2"
    MEAN="$(convert "$difference" -format '%[fx:mean * 255]' info:)" || Fail "convert could not measure $difference"
    SHARE="$(convert "$difference" -threshold 1% -format '%[fx:mean * 100]' info:)" ||
        Fail "convert could not measure $difference"
    [[ "$MEAN" =~ ^[0-9.e+-]+$ && "$SHARE" =~ ^[0-9.e+-]+$ ]] ||
        Fail "convert gave no figures for $difference: mean '$MEAN', share '$SHARE'"
    awk -v mean="$MEAN" -v share="$SHARE" -v maxMean="$MAX_MEAN_LEVELS" -v maxShare="$MAX_SHARE_PERCENT" \
        'BEGIN { exit !(mean <= maxMean && share <= maxShare) }'
}

Shoot "$pictures/default.png" "" WINE_D3D_CONFIG=
# The start view is lit: a black picture would match any other black one.
ExpectColour "the default's start view is drawn" "r + g + b > 0.3" "$pictures/default.png" "$SCREEN_SIZE+0+0"

# The view after a short turn, for the last check below; taken here, while
# this prefix's Wine server still runs.
Shoot "$pictures/turned.png" a WINE_D3D_CONFIG=

# SameAsDefault CONFIGURATION: the configuration's start view is the
# default's. Each runs as a part of its own, so that where Wine's abort cuts
# one short, the others are still judged.
SameAsDefault()
{
    local configuration="$1"
    if [[ "$configuration" == dxvk ]]; then
        UseWineRun "$WINE_RUN-dxvk"
        Shoot "$pictures/$configuration.png" "" WINE_D3D_CONFIG=
        CheckDrawnByDxvk
    elif [[ "$configuration" == peer ]]; then
        UseWineRun "$PEER_WINE_RUN"
        PROGRAM="$PEER_PROGRAM" PROBE="$PEER_PROBE" Shoot "$pictures/$configuration.png" "" WINE_D3D_CONFIG=
    else
        Shoot "$pictures/$configuration.png" "" WINE_D3D_CONFIG="$configuration"
    fi
    # (Only the configuration's picture may come after Wine's Vulkan abort: the
    # default draws through OpenGL.)
    SamePicture "$pictures/default.png" "$pictures/$configuration.png" ||
        FailOn "$pictures/$configuration.png" \
            "$configuration draws another picture: mean $MEAN levels, $SHARE % of channels more than 2 levels off"
    echo "ok: $configuration draws the default's picture: mean $MEAN levels, $SHARE % of channels more than 2 levels off"
}

for configuration in $CONFIGURATIONS; do
    RunPart "$configuration" SameAsDefault "$configuration"
done

# The comparison can fail: one wall repainted, and the view after a short turn.
ScaledInto wall 80x120+1200+300
read -r wallWidth wallHeight wallX wallY <<<"${wall//[x+]/ }"
convert "$pictures/default.png" -fill 'rgb(150,40,40)' \
    -draw "rectangle $wallX,$wallY $((wallX + wallWidth - 1)),$((wallY + wallHeight - 1))" "$pictures/repainted.png"
if SamePicture "$pictures/default.png" "$pictures/repainted.png"; then
    Fail "a repainted wall passes for the same picture: mean $MEAN levels, $SHARE %"
fi
echo "ok: a repainted wall is told apart: mean $MEAN levels, $SHARE % of channels"
if SamePicture "$pictures/default.png" "$pictures/turned.png"; then
    Fail "the view after a short turn passes for the start view: mean $MEAN levels, $SHARE %"
fi
echo "ok: a short turn is told apart: mean $MEAN levels, $SHARE % of channels"
EndJudged
