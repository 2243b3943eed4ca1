#!/usr/bin/env bash
# The program is a 32-bit Windows GUI executable that needs no DLL beyond the system's.
#   usage: binary_test.sh PROGRAM_EXE OBJDUMP
set -euo pipefail
program="$1"
objdump="$2"

description="$(file -b "$program")"
[[ "$description" == "PE32 executable (GUI) Intel 80386, for MS Windows"* ]] || {
    echo "FAIL: not a 32-bit GUI program: $description" >&2
    exit 1
}
echo "ok: $description"

allowed=" d3d11.dll dxgi.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll "
for dll in $("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    [[ "$allowed" == *" $dll "* ]] || {
        echo "FAIL: needs $dll, which is not part of the system" >&2
        exit 1
    }
    echo "ok: imports $dll"
done
