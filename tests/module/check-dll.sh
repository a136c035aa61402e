#!/usr/bin/env bash
# The plug-in's file as a browser sees it before loading: a PE32 i386 DLL that exports exactly
# the four NPAPI entries, undecorated, and imports system DLLs only (no MinGW runtime).
set -euo pipefail
dll=$1
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
headers=$("$objdump" -p "$dll")
grep -q 'file format pei-i386' <<<"$headers" || { echo "not a PE32 i386 file"; exit 1; }
characteristics=$(awk '/^Characteristics/ {print $2; exit}' <<<"$headers")
(( characteristics & 0x2000 )) || { echo "not a DLL"; exit 1; }   # IMAGE_FILE_DLL
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | awk '/^\t\[ *[0-9]+\]/ {print $NF}' | sort | tr '\n' ' ')
expected="NP_GetEntryPoints NP_GetMIMEDescription NP_Initialize NP_Shutdown "
[ "$exports" = "$expected" ] || { echo "exports: $exports"; exit 1; }
imports=$(grep 'DLL Name:' <<<"$headers" | awk '{print tolower($3)}' | sort | tr '\n' ' ')
for dll_name in $imports; do
    case $dll_name in
    libgcc*|libstdc++*|libwinpthread*|*mingw*) echo "imports the MinGW runtime: $dll_name"; exit 1 ;;
    esac
done
echo "exports: $exports"
echo "imports: $imports"
