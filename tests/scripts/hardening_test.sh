#!/usr/bin/env bash
# scripts/check-hardening on objects made here, with the flags and without:
# what it passes must carry the hardening, what it refuses must lack it.
set -uo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-hardening
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
errors=0
# A buffer on the stack, a copy into it and a line printed: what the stack
# protector and fortification act on.
cat >code.c <<'C'
#include <stdio.h>
#include <string.h>
int name(const char *s) { char b[16]; strcpy(b, s); printf("%s %d\n", b, 1); return b[1]; }
int main(int argc, char **argv) { return argc > 1 ? name(argv[1]) : 0; }
C
hardened=(-O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 -fPIE)
expect() {  # name want(pass|fail) pattern-in-output file...
    local name=$1 want=$2 pattern=$3 out status
    shift 3
    out=$("$check" "$@" 2>&1); status=$?
    if { [ "$want" = pass ] && [ $status -ne 0 ]; } || { [ "$want" = fail ] && [ $status -eq 0 ]; } ||
        ! grep -qE "$pattern" <<<"$out"; then
        echo "FAIL $name: want $want and /$pattern/, got status $status:"; echo "$out"
        errors=$((errors + 1))
    fi
}
mkdir plain hard
gcc -O2 -fno-stack-protector -U_FORTIFY_SOURCE -c code.c -o plain/code.o && ar rcs plain/libplain.a plain/code.o
gcc "${hardened[@]}" -c code.c -o hard/code.o && ar rcs hard/libhard.a hard/code.o
expect archive_built_with_the_flags pass 'PASS libhard.a: stack protector in 1' hard/libhard.a
expect archive_built_with_O2_only fail \
    'FAIL libplain.a: no object with the stack protector; .*none checked; unchecked printf' plain/libplain.a
gcc "${hardened[@]}" -pie -Wl,-z,relro,-z,now code.c -o hard/program
gcc -O2 -fno-stack-protector -U_FORTIFY_SOURCE -no-pie -Wl,-z,norelro -Wl,-z,lazy code.c -o plain/program
expect program_with_the_flags pass 'PASS program: PIE, RELRO, BIND_NOW' hard/program
expect program_without_them fail 'FAIL program: not PIE; no RELRO; not BIND_NOW; no stack protector; no fortified calls' \
    plain/program
expect one_bad_file_fails_the_run fail 'hardening: 1 passed, 1 failed' hard/libhard.a plain/libplain.a
# The flag given to one object in ten: the library is not hardened.
mkdir mixed
for i in 0 1 2 3 4 5 6 7 8 9; do
    sed "s/\bname\b/name$i/; s/^int main.*//" code.c >mixed/code$i.c
    if [ $i -eq 0 ]; then flags=("${hardened[@]}"); else flags=(-O2 -fno-stack-protector -D_FORTIFY_SOURCE=2); fi
    gcc "${flags[@]}" -c mixed/code$i.c -o mixed/code$i.o
done
ar rcs mixed/libonein10.a mixed/code*.o
expect archive_with_the_flag_in_one_object_of_ten fail \
    'FAIL libonein10.a: 9 of the 10 objects with a stack frame to protect lack the stack protector' mixed/libonein10.a
# A shared library is no program, whatever its run path says.
gcc "${hardened[@]}" -fPIC -shared -Wl,-z,relro,-z,now -Wl,-rpath,/opt/PIE code.c -o hard/libnotaprogram.so
expect shared_library_with_pie_in_its_run_path fail 'FAIL libnotaprogram.so: not PIE' hard/libnotaprogram.so
if command -v x86_64-w64-mingw32-gcc >/dev/null; then
    # Linked from objects of its own, with the link map the build keeps,
    # as velinfo.exe is.
    x86_64-w64-mingw32-gcc -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 -c code.c -o hard/code.obj
    (cd hard && x86_64-w64-mingw32-gcc -fstack-protector-strong code.obj -o program.exe -Wl,-Map=program.map \
        -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
    x86_64-w64-mingw32-gcc -O2 code.c -o plain/program.exe -Wl,--disable-dynamicbase,--disable-nxcompat,--disable-high-entropy-va
    expect windows_program_with_aslr_and_dep pass 'PASS program.exe: ASLR \(high entropy, relocations\) and DEP; its own code' \
        --link-map hard/program.map hard/program.exe
    expect windows_program_without fail 'no HIGH_ENTROPY_VA; no DYNAMIC_BASE; no NX_COMPAT' plain/program.exe
    expect windows_program_without_its_link_map fail 'FAIL program.exe: no link map given' hard/program.exe
    # ASLR flagged, its own code built without the stack protector and
    # without fortification.
    mkdir unprotected
    x86_64-w64-mingw32-gcc -O2 -fno-stack-protector -c code.c -o unprotected/code.obj
    (cd unprotected && x86_64-w64-mingw32-gcc code.obj -o program.exe -Wl,-Map=program.map \
        -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
    expect windows_program_whose_code_is_unprotected fail \
        'FAIL program.exe: 1 of the 1 objects with a stack frame to protect lack the stack protector; its own code has no stack protector; its own code has no fortified calls' \
        --link-map unprotected/program.map unprotected/program.exe
    # The ASLR flags set in the header of a program without relocations:
    # the loader cannot move it, whatever the flags say.
    mkdir noreloc
    (cd noreloc && x86_64-w64-mingw32-gcc -fstack-protector-strong ../hard/code.obj -o program.exe -Wl,-Map=program.map \
        -Wl,--dynamicbase,--nxcompat,--high-entropy-va,--disable-reloc-section)
    python3 - noreloc/program.exe <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
pe = int.from_bytes(data[60:64], "little")
at = pe + 24 + 70  # DllCharacteristics in the PE32+ optional header
data[at:at + 2] = (0x0160).to_bytes(2, "little")  # high entropy, dynamic base, NX
open(sys.argv[1], "wb").write(data)
PY
    expect windows_program_flagged_for_aslr_without_relocations fail 'FAIL program.exe: no relocations' \
        --link-map noreloc/program.map noreloc/program.exe
fi
[ $errors -eq 0 ] && echo "hardening check: all right"
exit $((errors > 0))
