#!/usr/bin/env bash
# The program is a Windows GUI executable of the expected kind that needs no DLL
# beyond the system's, and carries its three bitmaps and its manifest.
#   usage: binary_test.sh PROGRAM_EXE OBJDUMP EXPECTED_MAGIC EXPECTED_ARCHITECTURE RESOURCES_DIR
# where EXPECTED_MAGIC is PE32 or PE32+ and EXPECTED_ARCHITECTURE what objdump
# calls the machine, such as i386. (The headers are read with objdump, whose
# words stay the same from one Debian release to the next; those of `file` do not.)
set -euo pipefail
program="$1"
objdump="$2"
expectedMagic="$3"
expectedArchitecture="$4"
resources="$5"

Fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

headers="$("$objdump" -f -p "$program")" || Fail "objdump cannot read $program"
magic="$(sed -n 's/^Magic\s.*(\(.*\))$/\1/p' <<<"$headers")"
architecture="$(sed -n 's/^architecture: \([^,]*\),.*/\1/p' <<<"$headers")"
subsystem="$(sed -n 's/^Subsystem\s.*(\(.*\))$/\1/p' <<<"$headers")"
[[ "$magic" == "$expectedMagic" && "$architecture" == "$expectedArchitecture" && "$subsystem" == "Windows GUI" ]] ||
    Fail "not a $expectedMagic $expectedArchitecture Windows GUI program: $magic $architecture $subsystem"
echo "ok: $magic, $architecture, $subsystem"

allowed=" d3d11.dll dxgi.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll "
imports="$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z')"
# Direct3D 11 and the window manager at the least: an empty list means that
# objdump's listing was not read.
for dll in d3d11.dll user32.dll; do
    grep -qx "$dll" <<<"$imports" || Fail "no import of $dll among: $(tr '\n' ' ' <<<"$imports")"
done
for dll in $imports; do
    [[ "$allowed" == *" $dll "* ]] || Fail "needs $dll, which is not part of the system"
    echo "ok: imports $dll"
done

# Resources, in US English: the bitmaps as the files hold them less their
# 14-byte file header, and the manifest as resource 1.
listing="$(wrestool -l "$program")" || Fail "wrestool cannot list the resources of $program"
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
