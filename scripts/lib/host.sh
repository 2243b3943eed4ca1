# Which configurations this host can run. The product is the 32-bit program;
# where the kernel runs no 32-bit code, it runs through qemu-user (qemu.sh)
# where it can, and the 64-bit build of the same source carries the fast suite
# on every host. MAZEWALKER_64BIT_ONLY=1 runs the 64-bit build alone, on any
# host.

source "$(dirname "${BASH_SOURCE[0]}")/qemu.sh"

# The kernel's answer, asked of the 32-bit dynamic loader (package
# libc6-i386): it runs only where the kernel runs 32-bit programs; elsewhere
# it fails with "Exec format error". (The tests stand in for these two to
# play other hosts.)
Has32BitLoader()
{
    [[ -e /lib/ld-linux.so.2 ]]
}
KernelRuns32BitCode()
{
    /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

# Sets RUNS_32BIT to 1 where the kernel runs 32-bit programs, or to 0 with
# WHY_NOT_32BIT saying why not; and MAY_EMULATE_32BIT to 1 where the kernel
# is the reason (whether qemu-user can run them instead is ChooseEmulation's
# to say).
ChooseConfigurations()
{
    RUNS_32BIT=1
    WHY_NOT_32BIT=""
    MAY_EMULATE_32BIT=0
    if [[ "${MAZEWALKER_64BIT_ONLY:-0}" != 0 ]]; then
        RUNS_32BIT=0
        WHY_NOT_32BIT="MAZEWALKER_64BIT_ONLY is set"
        return
    fi
    if ! Has32BitLoader && [[ $(id -u) -eq 0 ]]; then
        { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libc6-i386; } \
            </dev/null >/dev/null 2>&1 || true
    fi
    if ! Has32BitLoader; then
        RUNS_32BIT=0
        WHY_NOT_32BIT="the 32-bit loader (package libc6-i386) is missing: sudo scripts/install-deps installs it"
    elif ! KernelRuns32BitCode; then
        RUNS_32BIT=0
        WHY_NOT_32BIT="this kernel runs no 32-bit programs"
        MAY_EMULATE_32BIT=1
    fi
}
