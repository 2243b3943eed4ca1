# DXVK, the Direct3D 11 over Vulkan that shares no code with Wine's: its
# Windows DLLs for a build tree. Debian 13 ships them as packages (dxvk-wine64,
# dxvk-wine32), which install-deps installs there. Where the release ships none
# (Debian 12), the same packages are taken from Debian 13 in Debian's archive
# and unpacked into the build tree, with apt's lists kept in the tree too: the
# system's packages and apt set-up stay as they are.

source "$(dirname "${BASH_SOURCE[0]}")/archive.sh"

DXVK_RELEASE=trixie

# ProvideDxvk TREE WORD: makes sure that DXVK's DLLs for WORD (wine64 or
# wine32) are there for the tree: installed by the package, or unpacked into
# TREE/dxvk. Says so in one line and returns non-zero when it cannot; the tree
# then builds, and its DXVK tests fail saying that the DLLs are missing.
ProvideDxvk()
{
    local tree word="$2"
    tree="$(realpath -m "$1")"
    [[ -f "/usr/lib/dxvk/$word/d3d11.dll.so" ]] && return 0
    local unpacked="$tree/dxvk"
    [[ -f "$unpacked/usr/lib/dxvk/$word/d3d11.dll.so" ]] && return 0

    local architecture=amd64
    [[ "$word" == wine32 ]] && architecture=i386
    echo "DXVK's DLLs ($word): from Debian's $DXVK_RELEASE packages into $unpacked"
    if UnpackDebianPackage "$DXVK_RELEASE" "dxvk-$word" "$architecture" "$unpacked" &&
        [[ -f "$unpacked/usr/lib/dxvk/$word/d3d11.dll.so" ]]; then
        return 0
    fi
    rm -rf "$unpacked"
    echo "could not fetch DXVK's DLLs ($word) from Debian's archive: the DXVK tests will fail" >&2
    return 1
}

# ReadDxvkLogs DIR NAME: sets DXVK_VERSION ("DXVK: 2.6.0") and DXVK_DEVICE (the
# Vulkan device) from the logs that DXVK wrote into DIR (DXVK_LOG_PATH) for the
# program NAME (without .exe); each empty where the logs do not name it.
ReadDxvkLogs()
{
    DXVK_VERSION="$(grep -h -o 'DXVK: v\?[0-9][0-9.]*' "$1/$2"_*.log 2>/dev/null || true)"
    DXVK_VERSION="${DXVK_VERSION%%$'\n'*}"
    DXVK_DEVICE="$(sed -n '/^info: *Device *: */{s///p;q}' "$1/$2_d3d11.log" 2>/dev/null || true)"
}
