#!/usr/bin/env bash
# Stands in for a build tree's wine-run (or wine-run-dxvk), to see how the
# end-to-end tests meet Wine 10's Vulkan abort on a machine where Wine does not
# abort: everything runs through the real one, ABORTING_WINE_RUN; a run of the
# program (MazeWalker.exe, also through Wine's start) is ended as winevulkan
# ends it, once Wine has counted ABORT_AFTER_FRAMES frames in the run's log
# (its standard error): the assertion's _wassert line written to the log, and
# the program's processes killed. Not part of the suite, and never of the
# program: the abort cannot be provoked for real here. With ABORT_ONCE naming
# a file that does not exist yet, only the first run of the program is ended
# so, and the file made; later runs (a test's next part) run on.
# It goes as wine-run (or wine-run-dxvk) beside the tree's wine-env (or
# wine-env-dxvk), in a folder of its own, and that wine-run is the test's:
#   aborting="$(mktemp -d)"
#   ln -s "$PWD/tests/tools/wine_run_aborting.sh" "$aborting/wine-run"
#   ln -s "$PWD/build-x64/wine-env" "$aborting/wine-env"
#   ABORTING_WINE_RUN="$PWD/build-x64/wine-run" ABORT_AFTER_FRAMES=300 \
#       bash tests/e2e/maze_view_test.sh build-x64/app/MazeWalker.exe build-x64/tests/WindowProbe.exe \
#       "$aborting/wine-run" build-x64/tests/FrameCheck.exe resources build-x64/tools/ClearPresentFloor.exe
set -uo pipefail
source "$(dirname "$(readlink -f "$0")")/../e2e/verdicts.sh"
realWineRun="${ABORTING_WINE_RUN:?names the real wine-run}"
abortAfter="${ABORT_AFTER_FRAMES:?names the frames counted before the abort}"
PROGRAM_NAME=mazewalker.exe
ABORT_LINE='015c:err:msvcrt:_wassert (L"!status && \"vkAllocateDescriptorSets\"",L"dlls/winevulkan/loader_thunks.c",80)'

arguments="$*"
[[ "${arguments,,}" == *"$PROGRAM_NAME"* ]] || exec "$realWineRun" "$@"
[[ -z "${ABORT_ONCE:-}" || ! -e "$ABORT_ONCE" ]] || exec "$realWineRun" "$@"

log="$(readlink -f /proc/$$/fd/2)"
"$realWineRun" "$@" &
run=$!
while kill -0 "$run" 2>/dev/null; do
    CountFrames "$log"
    if [[ $FRAMES_COUNTED -ge $abortAfter ]]; then
        [[ -z "${ABORT_ONCE:-}" ]] || touch "$ABORT_ONCE"
        # Through the standard error the program writes to, at its offset.
        printf '%s\n' "$ABORT_LINE" >&2
        # The program's processes: those below this run that name it, and
        # the one that owns its window (through Wine's start it runs apart).
        queue=("$run") candidates=()
        while [[ ${#queue[@]} -gt 0 ]]; do
            for child in $(ps -o pid= --ppid "${queue[0]}" || true); do
                queue+=("$child")
                candidates+=("$child")
            done
            queue=("${queue[@]:1}")
        done
        for window in $(xdotool search --name "^Zadanie 13 - Brovanta" 2>/dev/null || true); do
            candidates+=("$(xdotool getwindowpid "$window" 2>/dev/null || true)")
        done
        for candidate in "${candidates[@]}"; do
            commandLine="$(tr '\0' ' ' <"/proc/$candidate/cmdline" 2>/dev/null || true)"
            [[ "${commandLine,,}" != *"$PROGRAM_NAME"* ]] || kill -KILL "$candidate" 2>/dev/null
        done
        wait "$run"
        # abort()'s exit code
        exit 3
    fi
    sleep 0.2
done
wait "$run"
