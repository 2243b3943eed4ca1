# The 32-bit program on a host whose kernel runs no 32-bit code: qemu's
# user-mode emulator runs Wine's 32-bit loader and everything that it starts,
# registered for i386 ELF files in the binfmt_misc of a private user and mount
# namespace (Linux 6.7 and later). The host's own binfmt_misc is never written
# to. Where it can, the namespace has its own PIDs too, and when the command in
# it ends, all that it started ends with it.
#
# qemu 10 or later, whose qemu-i386 is a static executable: Debian 13's package
# qemu-user, which install-deps installs there; elsewhere (Debian 12, whose
# qemu 7.2 takes minutes to start one 32-bit Wine program) the same package
# unpacked into the build tree.

source "$(dirname "${BASH_SOURCE[0]}")/archive.sh"

QEMU_RELEASE=trixie
QEMU_MIN_MAJOR=10

# The binfmt_misc line for i386 ELF executables and shared objects. Flag F
# opens the interpreter at registration, so it serves every mount namespace
# and root below.
QEMU_I386_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
QEMU_I386_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

# Prints the version of the qemu-i386 at PATH ("10.0.13"), or nothing.
QemuVersion()
{
    "$1" --version 2>/dev/null | sed -n '1s/^qemu-i386 version \([0-9][0-9.]*\).*/\1/p'
}

# Succeeds when the qemu-i386 at PATH is static and of version 10 or later.
UsableQemu()
{
    local version
    [[ -x "$1" ]] || return 1
    version="$(QemuVersion "$1")"
    [[ -n "$version" && "${version%%.*}" -ge $QEMU_MIN_MAJOR ]] || return 1
    # A dynamic one would need the host's libraries in every root it serves.
    LANG=C ldd "$1" 2>&1 | grep -qE 'statically linked|not a dynamic executable'
}

# FindQemu TREE: sets QEMU_I386, QEMU_VERSION and QEMU_ORIGIN to the first
# usable qemu-i386: the system's, or the one unpacked into TREE/qemu. Returns
# non-zero when there is none.
FindQemu()
{
    local unpacked="$1/qemu"
    QEMU_I386="" QEMU_VERSION="" QEMU_ORIGIN=""
    if UsableQemu /usr/bin/qemu-i386; then
        QEMU_I386=/usr/bin/qemu-i386
        local package
        package="$(dpkg-query -S /usr/bin/qemu-i386 2>/dev/null | cut -d: -f1)"
        QEMU_ORIGIN="package $package $(dpkg-query -W -f '${Version}' "$package" 2>/dev/null)"
    elif UsableQemu "$unpacked/usr/bin/qemu-i386"; then
        QEMU_I386="$unpacked/usr/bin/qemu-i386"
        QEMU_ORIGIN="unpacked $(cat "$unpacked/package" 2>/dev/null)"
    else
        return 1
    fi
    QEMU_VERSION="$(QemuVersion "$QEMU_I386")"
}

# ProvideQemu TREE: makes sure that a usable qemu-i386 is there for the tree:
# the system's, or Debian 13's package unpacked into TREE/qemu. Says so in one
# line when it unpacks, and returns non-zero when it cannot.
ProvideQemu()
{
    local tree
    tree="$(realpath -m "$1")"
    FindQemu "$tree" && return 0
    echo "qemu-user: from Debian's $QEMU_RELEASE packages into $tree/qemu"
    UnpackDebianPackage "$QEMU_RELEASE" qemu-user amd64 "$tree/qemu" || rm -rf "$tree/qemu"
    FindQemu "$tree"
}

# Succeeds when the kernel can mount a binfmt_misc of a user namespace's own
# (Linux 6.7 and later).
KernelHasPrivateBinfmt()
{
    local release major minor
    release="$(uname -r)"
    major="${release%%.*}"
    minor="${release#*.}"
    minor="${minor%%[!0-9]*}"
    ((major > 6 || (major == 6 && minor >= 7)))
}

# The namespaces InEmulation makes: a PID namespace too, whose end ends all
# that was started in it, where /proc can be mounted anew for it (ChooseEmulation
# finds out).
EMULATION_NAMESPACES=(--user --map-root-user --mount --pid --fork --mount-proc --kill-child)

# InEmulation COMMAND...: runs COMMAND where 32-bit programs run through
# QEMU_I386 (set by FindQemu), in the namespaces EMULATION_NAMESPACES names;
# the caller's uid is root there, its files and the X display are reached as
# from outside. Returns COMMAND's status.
InEmulation()
{
    # The 32-bit Vulkan loader lists its drivers' folder with readdir, which
    # under qemu-user finds nothing on ext4: the kernel, serving a 64-bit
    # process, hands out 64-bit directory offsets that a 32-bit readdir
    # refuses (EOVERFLOW). Named one by one, the drivers are found.
    local drivers
    drivers="$(ls /usr/share/vulkan/icd.d/*.json 2>/dev/null | paste -sd: || true)"
    VK_ICD_FILENAMES="${VK_ICD_FILENAMES:-$drivers}" unshare "${EMULATION_NAMESPACES[@]}" \
        bash -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc &&
            printf "%b" "$1" >/proc/sys/fs/binfmt_misc/register && shift && exec "$@"' \
        InEmulation ":qemu-i386:M::$QEMU_I386_MAGIC:$QEMU_I386_MASK:$QEMU_I386:F" "$@"
}

# CanMakeEmulationNamespace: succeeds where the private namespace that
# InEmulation makes can be made here, and settles EMULATION_NAMESPACES; fails
# with WHY_NOT_EMULATED saying why not (an old kernel, user namespaces
# refused). Whether a qemu-user can be had it leaves to ChooseEmulation: it
# fetches nothing.
CanMakeEmulationNamespace()
{
    WHY_NOT_EMULATED=""
    if ! KernelHasPrivateBinfmt; then
        WHY_NOT_EMULATED="kernel $(uname -r) is older than 6.7, which gives a user namespace a binfmt_misc of its own"
        return 1
    fi
    local refusal
    if ! refusal="$(unshare --user --map-root-user --mount true 2>&1)"; then
        WHY_NOT_EMULATED="user namespaces are refused here (${refusal:-unshare failed})"
        return 1
    fi
    if ! unshare "${EMULATION_NAMESPACES[@]}" true 2>/dev/null; then
        # Inside a container or a bubblewrap sandbox /proc may not be mounted
        # anew: no PID namespace then. The tree's Wine server ends what it
        # started, as it does outside.
        EMULATION_NAMESPACES=(--user --map-root-user --mount --fork --kill-child)
    fi
}

# ChooseEmulation TREE: on a host that runs no 32-bit code natively, sets
# EMULATES_32BIT to 1 when 32-bit programs run through qemu-user here (with
# QEMU_I386, QEMU_VERSION and QEMU_ORIGIN), or to 0 with WHY_NOT_EMULATED
# saying why not: an old kernel, user namespaces refused, no qemu to be had.
# Proven by running the 32-bit dynamic loader in the namespace.
ChooseEmulation()
{
    EMULATES_32BIT=0
    CanMakeEmulationNamespace || return 0
    if ! ProvideQemu "$1"; then
        WHY_NOT_EMULATED="no qemu-user $QEMU_MIN_MAJOR or later here, and none could be fetched from Debian's $QEMU_RELEASE"
        return
    fi
    local answer
    if ! answer="$(InEmulation /lib/ld-linux.so.2 --version 2>&1)"; then
        WHY_NOT_EMULATED="qemu-i386 could not run a 32-bit program in a private namespace: ${answer%%$'\n'*}"
        return
    fi
    EMULATES_32BIT=1
}
