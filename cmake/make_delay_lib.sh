#!/bin/sh
# Builds a delay-import library for one system DLL out of its import library,
# so that the DLL is loaded at the first call into it rather than at start.
#   make_delay_lib.sh <nm> <dlltool> <objcopy> <32|64> <import library> <DLL name> <output>
set -eu
nm=$1 dlltool=$2 objcopy=$3 bits=$4 lib=$5 dll=$6 out=$7
def="$out.def"
# i686 import symbols carry one more underscore and the stdcall decoration,
# which the DLL's own export names do not (--kill-at).
if [ "$bits" = 32 ]; then prefix=__imp__ kill=--kill-at; else prefix=__imp_ kill=; fi
{
    echo "LIBRARY $dll"
    echo "EXPORTS"
    "$nm" "$lib" | sed -n "s/^[0-9a-f]* I $prefix//p" | sort -u
} >"$def"
"$dlltool" --input-def "$def" --output-delaylib "$out.tmp" --dllname "$dll" $kill
# The i386 PE linker drops the code section of an import-library member whose
# symbol nobody calls directly, taking it for an unused "jmp *__imp_" stub.
# In a delay-import member that code is the thunk that the import slot points
# at until the first call; dropped, the slot holds 0 and the first call jumps
# there. As plain read-only data the thunk is no longer taken for such a stub,
# and it still lands in .text, which is executable.
"$objcopy" --rename-section '.text=.text$delay,alloc,load,readonly,data,contents' "$out.tmp" "$out"
rm -f "$out.tmp"
