#!/usr/bin/env bash
# The Windows suite's verdict on a gtest program, with fake programs in
# place of the real one: only a clean exit with gtest's summary passes.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/gtest-run"
RUNNER=bash
GTEST_TIMEOUT=2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
errors=0

check() {  # name script want_passed want_failed [want_skipped]
    printf '%s\n' "$2" >"$work/program"
    passed=0 failed=0 skipped=0
    run_gtest "$1" "$work/program" >"$work/out"
    if [ "$passed $failed $skipped" != "$3 $4 ${5:-0}" ]; then
        echo "FAIL $1: got $passed passed, $failed failed, $skipped skipped; want $3 passed, $4 failed, ${5:-0} skipped"
        errors=$((errors + 1))
    fi
}

ok='echo "[       OK ] A.B (0 ms)"'
check clean_run "$ok; echo '[  PASSED  ] 1 test.'; exit 0" 1 0
check crash_after_an_ok_line "$ok; kill -SEGV \$\$" 1 1
check exit_zero_without_summary "$ok; exit 0" 1 1
check hang_after_an_ok_line "$ok; sleep 30" 1 1
check a_failing_test "$ok; echo '[  FAILED  ] A.C (1 ms)'; echo ' 1 FAILED TEST'; exit 1" 1 1
check failing_test_then_a_crash "echo '[  FAILED  ] A.C (1 ms)'; kill -SEGV \$\$" 0 2
# A filter that matches nothing, or a run of skips alone, is no pass.
check no_test_ran "echo '[==========] 0 tests from 0 test suites ran. (0 ms total)'; echo '[  PASSED  ] 0 tests.'; exit 0" 0 1
skip='echo "[  SKIPPED ] A.S (0 ms)"'
check a_skipped_test "$ok; $skip; echo '[  PASSED  ] 1 test.'; echo '[  SKIPPED ] 1 test, listed below:'; echo '[  SKIPPED ] A.S'; exit 0" 1 0 1
if ! grep -qx 'SKIP a_skipped_test: A.S' "$work/out"; then
    echo "FAIL a skipped test is named"; errors=$((errors + 1))
fi
[ $errors -eq 0 ] && echo "gtest-run: all verdicts right"
exit $errors
