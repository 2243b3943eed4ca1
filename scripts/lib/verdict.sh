# scripts/test's verdict: it passes only when both build trees configured and
# built and both suites ran tests and passed. The caller says how each tree is
# built and how its suite runs, by defining Build32Tree, Suite32Tree,
# Build64Tree and Suite64Tree; each returns non-zero on failure. Every status
# is taken explicitly, so the verdict is the same with set -e on or off. (The
# callers' functions see these functions' locals: their names are not the
# callers' own.)

# RunCtest TREE [ARGUMENT...]: TREE's tests through ctest, each failure's
# output shown. A tree without tests fails: ctest alone passes it.
RunCtest()
{
    local tree="$1"
    shift
    (cd "$tree" && ctest --output-on-failure --no-tests=error "$@")
}

SUITE32_PID=""

# StartSuite32 LOG TITLE: builds the 32-bit tree, then starts its suite in the
# background (SUITE32_PID), its output into LOG. A tree that did not build
# runs no suite: LOG says so, and the build's status is returned.
StartSuite32()
{
    local log="$1" title="$2" status=0
    SUITE32_PID=""
    Build32Tree || status=$?
    if [[ $status -ne 0 ]]; then
        echo "the 32-bit tree did not build: its suite is not run" >"$log"
        return $status
    fi
    echo "== 32-bit: $title"
    Suite32Tree >"$log" 2>&1 &
    SUITE32_PID=$!
}

# WaitSuite32: the status of the suite that StartSuite32 started; 1 where it
# started none.
WaitSuite32()
{
    [[ -n "$SUITE32_PID" ]] || return 1
    local status=0
    wait "$SUITE32_PID" || status=$?
    SUITE32_PID=""
    return $status
}

# StopSuite32: ends a 32-bit suite still running, its children first (for an
# EXIT trap: the command interrupted, or ended by a failure).
StopSuite32()
{
    [[ -z "$SUITE32_PID" ]] || { pkill -P "$SUITE32_PID" 2>/dev/null; kill "$SUITE32_PID" 2>/dev/null; } || true
}

# RunTree64 LOG: builds the 64-bit tree and runs its suite, its output into
# LOG; the first failure's status. A tree that did not build runs no suite.
RunTree64()
{
    local log="$1" status=0
    Build64Tree || status=$?
    if [[ $status -ne 0 ]]; then
        echo "the 64-bit tree did not build: its suite is not run" >"$log"
        return $status
    fi
    echo "== 64-bit: the whole suite"
    Suite64Tree >"$log" 2>&1 || status=$?
    return $status
}

# Verdict STATUS...: 0 when every status is 0, else 1.
Verdict()
{
    local status
    for status in "$@"; do
        [[ "$status" == 0 ]] || return 1
    done
}

# TestBothTrees LOG32 LOG64 TITLE32: the 32-bit tree built and its suite
# started (TITLE32 says how it runs), then the 64-bit tree built and its suite
# run beside it; both outputs shown once both have ended, the 64-bit suite's
# last, so that ctest's summary ends the output. Returns the verdict.
TestBothTrees()
{
    local log32="$1" log64="$2" title32="$3" built32=0 passed32=0 builtAndPassed64=0
    StartSuite32 "$log32" "$title32" || built32=$?
    RunTree64 "$log64" || builtAndPassed64=$?
    if [[ $built32 -eq 0 ]]; then
        WaitSuite32 || passed32=$?
    fi
    echo "== 32-bit: its suite's output"
    cat "$log32"
    echo "== 64-bit: its suite's output"
    cat "$log64"
    Verdict "$built32" "$passed32" "$builtAndPassed64"
}
