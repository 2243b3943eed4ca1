#!/usr/bin/env bash
# The program is a Windows GUI executable of the expected kind that needs no DLL
# beyond the system's, and carries its three bitmaps and its manifest.
#   usage: binary_test.sh PROGRAM_EXE OBJDUMP EXPECTED_KIND RESOURCES_DIR
# where EXPECTED_KIND begins the description `file` gives, such as
# "PE32 executable (GUI) Intel 80386".
set -euo pipefail
program="$1"
objdump="$2"
expectedKind="$3"
resources="$4"

Fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

description="$(file -b "$program")"
[[ "$description" == "$expectedKind, for MS Windows"* ]] || Fail "not a '$expectedKind' program: $description"
echo "ok: $description"

allowed=" d3d11.dll dxgi.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll "
for dll in $("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    [[ "$allowed" == *" $dll "* ]] || Fail "needs $dll, which is not part of the system"
    echo "ok: imports $dll"
done

# Resources, in US English: the bitmaps as the files hold them less their
# 14-byte file header, and the manifest as resource 1.
listing="$(wrestool -l "$program")"
[[ $(wc -l <<<"$listing") -eq 4 ]] || Fail "expected four resources, found: $listing"
for entry in 2:5001:ceiling.bmp 2:5002:floor.bmp 2:5003:wall.bmp 24:1:MazeWalker.manifest; do
    IFS=: read -r type name file <<<"$entry"
    grep -q -- "--type=$type --name=$name --language=1033 " <<<"$listing" ||
        Fail "no resource of type $type named $name in US English"
    skip=1
    [[ $type -eq 2 ]] && skip=15
    cmp -s <(wrestool -x --raw --type="$type" --name="$name" "$program") <(tail -c +$skip "$resources/$file") ||
        Fail "resource $type/$name differs from $file"
    echo "ok: resource $type/$name holds $file"
done
