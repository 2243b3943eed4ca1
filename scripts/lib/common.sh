# Shared by the scripts: the two build trees, Wine's environment, the build itself.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD32="$ROOT/build"
BUILD64="$ROOT/build-x64"

source "$ROOT/scripts/lib/host.sh"
source "$ROOT/scripts/lib/x11.sh"
source "$ROOT/scripts/lib/dxvk.sh"
source "$ROOT/scripts/lib/verdict.sh"

# ChooseConfigurations, and on a host whose kernel runs no 32-bit code,
# whether the 32-bit program runs here through qemu-user (ChooseEmulation:
# EMULATES_32BIT, else WHY_NOT_EMULATED; empty where the kernel is not the
# reason). The qemu comes from the system, or is unpacked into the 32-bit
# tree. For the test suite, which runs the 32-bit program wherever it can.
ChooseRuns()
{
    ChooseConfigurations
    EMULATES_32BIT=0
    WHY_NOT_EMULATED=""
    if [[ $MAY_EMULATE_32BIT -eq 1 ]]; then
        ChooseEmulation "$BUILD32"
    fi
}

# The same for the scripts that start one program (run, bench, long-run):
# qemu-user is looked for, and fetched, only when the program is to run
# through it (Runs32BitProgram). Otherwise EMULATES_32BIT is 0, and where the
# kernel is the reason, WHY_NOT_EMULATED says why no namespace could serve
# either (empty where MAZEWALKER_EMULATE_32BIT=1 would be worth a try).
# Chosen once per shell.
ChooseRunnable()
{
    [[ -z "${RUNNABLE_CHOSEN:-}" ]] || return 0
    ChooseConfigurations
    EMULATES_32BIT=0
    WHY_NOT_EMULATED=""
    if [[ $MAY_EMULATE_32BIT -eq 1 ]]; then
        if [[ "${MAZEWALKER_EMULATE_32BIT:-0}" != 0 ]]; then
            ChooseEmulation "$BUILD32"
        else
            CanMakeEmulationNamespace || true
        fi
    fi
    RUNNABLE_CHOSEN=1
}

# Configures one tree; the 32-bit one runs its programs in a 64-bit prefix
# (WoW64) where they are emulated. Further arguments go to cmake
# (-DBUILD_TESTING=OFF: the program and its tools alone, without the tests,
# GoogleTest or the host's judge; the presets set it ON again).
Configure64()
{
    cmake --preset mingw-x86_64 -S "$ROOT" "$@" >/dev/null
}
Configure32()
{
    local wow64=OFF staticOnly=ON
    [[ $RUNS_32BIT -eq 1 ]] && staticOnly=OFF
    [[ ${EMULATES_32BIT:-0} -eq 1 ]] && wow64=ON staticOnly=OFF
    # Which tests run is for a tree with its tests only (CMake warns of an
    # option that it does not read).
    local tests=("-DSTATIC_CHECKS_ONLY=$staticOnly")
    [[ " $* " == *" -DBUILD_TESTING=OFF "* ]] && tests=()
    cmake --preset mingw-i686 -S "$ROOT" -DWINE_WOW64=$wow64 "${tests[@]}" "$@" >/dev/null
}

# Configure and build one tree, everything in it, tests included, with DXVK's
# DLLs where its programs run (Build32: natively or through qemu-user). Once
# install-deps and ChooseRuns have run.
# (Each step's failure is returned: a caller may test the result, which turns
# set -e off inside.)
Build64()
{
    Configure64 -DBUILD_TESTING=ON || return
    ProvideDxvk "$BUILD64" wine64 || true
    cmake --build "$BUILD64"
}
Build32()
{
    Configure32 -DBUILD_TESTING=ON || return
    if [[ $RUNS_32BIT -eq 1 || $EMULATES_32BIT -eq 1 ]]; then
        ProvideDxvk "$BUILD32" wine32 || true
    fi
    cmake --build "$BUILD32"
}

# Succeeds when scripts/run and the measuring scripts start the 32-bit
# program: where the host runs it natively, or, for scripts/run alone, through
# qemu-user when MAZEWALKER_EMULATE_32BIT=1 asks for it (it is about 30 times
# slower; the measuring scripts unset it, as their figures would be qemu's).
Runs32BitProgram()
{
    [[ $RUNS_32BIT -eq 1 ]] || [[ ${EMULATES_32BIT:-0} -eq 1 && "${MAZEWALKER_EMULATE_32BIT:-0}" != 0 ]]
}

# Installs what is missing, then builds only the given targets (the program
# and the tools that its start needs) in the tree whose program runs. A new
# tree is configured without its tests: the configuration of the tests,
# GoogleTest and the host's judge would take several times as long as the
# program's. A later build of the whole tree (Build64, Build32, or a preset by
# hand) configures them again, and a tree that has them keeps them.
InstallAndBuildTargets()
{
    "$ROOT/scripts/install-deps"
    ChooseRunnable
    if Runs32BitProgram; then
        Configure32 -DBUILD_TESTING="$(TreeTesting "$BUILD32")"
        BuildWhileBooting "$BUILD32" "$@"
    else
        Configure64 -DBUILD_TESTING="$(TreeTesting "$BUILD64")"
        BuildWhileBooting "$BUILD64" "$@"
    fi
}

# TreeTesting TREE: whether TREE is configured with its tests (ON or OFF);
# OFF for a tree not configured yet.
TreeTesting()
{
    local testing
    testing="$(sed -n 's/^BUILD_TESTING:BOOL=//p' "$1/CMakeCache.txt" 2>/dev/null || true)"
    echo "${testing:-OFF}"
}

# BuildWhileBooting TREE TARGET...: builds TARGETs in TREE while the tree's
# Wine prefix, where the program will run, is made beside the build: a new
# prefix takes about as long as the build. The prefix boots on the current
# display, or on a virtual one of its own where there is none. A build that
# fails or is interrupted stops the boot, and every Wine process of the prefix
# with it. Not where the program runs through qemu-user, whose prefix is made
# in its own namespace.
BuildWhileBooting()
{
    local tree="$1" status=0
    shift
    BOOT_PID=""
    if [[ $RUNS_32BIT -eq 1 || "$tree" == "$BUILD64" ]]; then
        BootWinePrefix "$tree" </dev/null >/dev/null 2>&1 &
        BOOT_PID=$!
        trap 'StopBoot "$tree"; exit 130' INT TERM
    fi
    cmake --build "$tree" --target "$@" || status=$?
    if [[ -n "$BOOT_PID" ]]; then
        if [[ $status -ne 0 ]]; then
            StopBoot "$tree"
        else
            # A boot that failed is not this command's failure: the
            # program's start prepares the prefix again and says what fails.
            wait "$BOOT_PID" || true
        fi
        trap - INT TERM
    fi
    return $status
}

# BootWinePrefix TREE: makes the tree's Wine prefix (PrepareWinePrefix) and
# starts nothing in it: Wine's services end a second or two after the last
# program of the prefix, long before the program would find them, and its
# start (StartWineServices) starts them again. Run it in the background: it
# takes the tree's Wine environment, and a virtual display where there is
# none, into its own shell.
BootWinePrefix()
{
    source "$1/wine-env"
    if [[ -z "${DISPLAY:-}" ]]; then
        StartVirtualDisplay 1280x720
        trap StopVirtualDisplay EXIT
    fi
    PrepareWinePrefix
}

# StopBoot TREE: ends the boot of BuildWhileBooting: its shell's children (its
# virtual display, the boot under way), the shell, then the prefix's Wine.
StopBoot()
{
    pkill -P "$BOOT_PID" 2>/dev/null || true
    kill "$BOOT_PID" 2>/dev/null || true
    (source "$1/wine-env" && "$WINESERVER" -k) </dev/null >/dev/null 2>&1 || true
    wait "$BOOT_PID" 2>/dev/null || true
}

# Selects a build tree: BUILD, PROGRAM and Wine's environment for it.
UseBuild()
{
    BUILD="$1"
    PROGRAM="$BUILD/app/MazeWalker.exe"
    source "$BUILD/wine-env"
}

# DXVK's DLLs for the tree whose program runs (the scripts that may start the
# program under DXVK ask for them).
ProvideDxvkForRunnableBuild()
{
    ChooseRunnable
    if Runs32BitProgram; then
        ProvideDxvk "$BUILD32" wine32
    else
        ProvideDxvk "$BUILD64" wine64
    fi
}

# Selects the tree whose program runs (the 32-bit one where it can) and says
# which. A 32-bit program that runs through qemu-user runs in InEmulation.
UseRunnableBuild()
{
    ChooseRunnable
    if [[ $RUNS_32BIT -eq 1 ]]; then
        UseBuild "$BUILD32"
        echo "running the 32-bit program: $PROGRAM"
    elif Runs32BitProgram; then
        UseBuild "$BUILD32"
        echo "running the 32-bit program through qemu-user $QEMU_VERSION ($QEMU_ORIGIN): $PROGRAM"
    else
        UseBuild "$BUILD64"
        local why="$WHY_NOT_32BIT"
        if [[ -n "$WHY_NOT_EMULATED" ]]; then
            why+="; not through qemu-user either: $WHY_NOT_EMULATED"
        elif [[ $MAY_EMULATE_32BIT -eq 1 ]]; then
            why+="; MAZEWALKER_EMULATE_32BIT=1 runs it through qemu-user, about 30 times slower"
        fi
        echo "running the 64-bit build ($why): $PROGRAM"
    fi
}

# Succeeds where the program that UseRunnableBuild chose runs through
# qemu-user: the 32-bit one on a host whose kernel runs no 32-bit code.
# scripts/run then starts itself again in InEmulation.
RunsThroughQemu()
{
    [[ $RUNS_32BIT -eq 0 && "$BUILD" == "$BUILD32" ]]
}

# Prints the process ids of the running programs named NAME (such as
# MazeWalker.exe) in the current tree's Wine prefix; those of other prefixes,
# or of another checkout, are not ours.
OurProcesses()
{
    local pid
    for pid in $(pgrep -f "$1" || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
        fi
    done
}

# Starts Wine's services for the current display and build tree, detached from
# the caller's pipes (a reader of the pipe would otherwise wait for them to end).
# The server, and the services with it, end WINE_SERVER_LINGER seconds after
# the last program of the prefix.
StartWineServices()
{
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    PrepareWinePrefix
    "$WINESERVER" -p"$WINE_SERVER_LINGER" </dev/null >/dev/null 2>&1
    "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1
}

StopWineServices()
{
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
}

# RunSuite TREE [SECONDS]: the whole suite of one build tree through ctest,
# under the tree's own Wine. SECONDS bounds each test (300 by default); the
# tests' own waits bound a failure, so this limit only ends a test that hangs.
RunSuite()
{
    UseBuild "$1"
    StartWineServices
    local status=0
    RunCtest "$BUILD" --timeout "${2:-300}" || status=$?
    StopWineServices
    return $status
}
