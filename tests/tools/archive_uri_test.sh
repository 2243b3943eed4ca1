#!/usr/bin/env bash
# Where downloads from Debian's archive go: the address that the system's apt
# sources name, in one-line and deb822 files alike, or one line of failure
# where they name none (never an address of our own).
#   usage: archive_uri_test.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/archive.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# Case DESCRIPTION EXPECTED FILE CONTENT [FILE CONTENT ...]: an apt directory
# holding the files (paths below it); EXPECTED is the address, or "fails".
Case()
{
    local description="$1" expected="$2" apt
    shift 2
    apt="$(mktemp -d "$work/apt.XXXX")"
    mkdir -p "$apt/sources.list.d"
    while [[ $# -gt 0 ]]; do
        printf '%s\n' "$2" >"$apt/$1"
        shift 2
    done
    local output status=0
    output="$(DebianArchiveUri "$apt" 2>"$work/said")" || status=$?
    local said
    said="$(cat "$work/said")"
    if [[ $expected == fails ]]; then
        if [[ $status -ne 0 && -z "$output" && "$said" == *"no Debian archive in the system's apt sources"*"scripts/install-deps"* &&
            $(wc -l <"$work/said") -eq 1 ]]; then
            echo "ok: $description: fails, saying: $said"
            return
        fi
    elif [[ $status -eq 0 && "$output" == "$expected" && -z "$said" ]]; then
        echo "ok: $description: $output"
        return
    fi
    echo "FAIL: $description: expected $expected, got '$output' (status $status) saying '$said'" >&2
    failures=$((failures + 1))
}

Case "one-line: deb-src first, options, several suites" file:/srv/mirror/debian \
    sources.list "# the local mirror
deb-src file:/srv/mirror/debian bookworm main
deb [ arch=amd64,i386 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] file:/srv/mirror/debian bookworm bookworm-updates main contrib
deb file:/srv/mirror/debian-security bookworm-security main"

Case "deb822: a stanza of several addresses, suites and types" file:/var/cache/apt-cacher/debian/ \
    sources.list.d/debian.sources "Types: deb-src
URIs: file:/srv/sources-only/debian
Suites: trixie
Components: main

Types: deb deb-src
URIs: file:/var/cache/apt-cacher/debian/
 file:/srv/second/debian
Suites: trixie trixie-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: file:/srv/mirror/debian-security
Suites: trixie-security
Components: main"

Case "security, a vendor's release and a disabled stanza before the archive" file:/srv/company/debian \
    sources.list "deb file:/srv/mirror/debian-security bookworm-security main" \
    sources.list.d/a-vendor.list "deb [signed-by=/usr/share/keyrings/vendor.gpg] file:/srv/vendor/debian/12/prod bookworm main" \
    sources.list.d/b-disabled.sources "Enabled: no
Types: deb
URIs: file:/srv/old/debian
Suites: bookworm
Components: main" \
    sources.list.d/c-debian.sources "types: deb
uris: file:/srv/company/debian
suites: bookworm
components: main"

Case "a snapshot of the archive, whose address does not end in /debian" file:/srv/snapshot/archive/debian/20250520T000000Z \
    sources.list.d/debian.sources "Types: deb
URIs: file:/srv/snapshot/archive/debian/20250520T000000Z
Suites: bookworm
Components: main"

Case "sources, but none that offers a release's main signed by Debian" fails \
    sources.list "deb-src file:/srv/mirror/debian bookworm main
deb file:/srv/mirror/debian-security bookworm-security main
deb file:/srv/mirror/debian bookworm contrib" \
    sources.list.d/nodesource.sources "Types: deb
URIs: file:/srv/nodesource/node_20.x
Suites: nodistro
Components: main
Signed-By: /usr/share/keyrings/nodesource.gpg"

Case "no sources at all" fails

[[ $failures -eq 0 ]] || exit 1
