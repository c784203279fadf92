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
if command -v x86_64-w64-mingw32-gcc >/dev/null; then
    x86_64-w64-mingw32-gcc -O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2 code.c -o hard/program.exe \
        -Wl,--dynamicbase,--nxcompat,--high-entropy-va
    x86_64-w64-mingw32-gcc -O2 code.c -o plain/program.exe -Wl,--disable-dynamicbase,--disable-nxcompat,--disable-high-entropy-va
    expect windows_program_with_aslr_and_dep pass 'PASS program.exe: ASLR' hard/program.exe
    expect windows_program_without fail 'no HIGH_ENTROPY_VA; no DYNAMIC_BASE; no NX_COMPAT' plain/program.exe
fi
[ $errors -eq 0 ] && echo "hardening check: all right"
exit $((errors > 0))
