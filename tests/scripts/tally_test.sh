#!/usr/bin/env bash
# The suite's tally with fake parts: a part killed half-way, one that
# exits before its report, one that reports no failure but exits non-zero,
# and skipped tests all show in the final lines, and every later part still
# runs.
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
errors=0

cat >"$work/suite" <<'SUITE'
set -euo pipefail
tally_dir=$1
source "$2"
part first bash -c 'echo "PASS a"; echo "first: 3 passed, 0 failed"'
part killed bash -c 'echo "PASS b"; kill -KILL $$; echo "killed: 9 passed, 0 failed"'
part dies bash -c 'set -e; echo "PASS c"; false; echo "dies: 1 passed, 0 failed"'
part lies bash -c 'echo "lies: 2 passed, 0 failed"; exit 3'
part skips bash -c 'echo "SKIP Net.NeedsNamespaces: no unshare"; echo "skips: 4 passed, 1 failed, 1 skipped"'
part last bash -c 'echo "last: 1 passed, 0 failed"'
not_run windows "--linux-only"
print_tally
SUITE
bash "$work/suite" "$work/tally" "$(dirname "$0")/../../scripts/lib/tally" >"$work/out" 2>&1
status=$?

expect() {  # what line
    if ! grep -qxF -- "$2" "$work/out"; then
        echo "FAIL $1: no line [$2]"; errors=$((errors + 1))
    fi
}
expect "the final line counts every part" "10 passed, 4 failed, 1 skipped"
expect "a killed part is named" "did not report, counted as failed: killed (exit status 137)"
expect "a part that stopped early is named" "did not report, counted as failed: dies (exit status 1)"
expect "a non-zero exit is a failure" "failed in: lies (reported no failure, exit status 3)"
expect "a skipped test is named" "skipped: skips: Net.NeedsNamespaces: no unshare"
expect "a part left out is named" "not run: windows (--linux-only)"
expect "the parts after a dead one run" "last: 1 passed, 0 failed"
grep -qxE 'killed took [0-9]+ s' "$work/out" && grep -qxE 'the whole run took [0-9]+ s' "$work/out" ||
    { echo "FAIL each part's time and the whole run's are printed"; errors=$((errors + 1)); }
if [ "$status" -eq 0 ]; then echo "FAIL the suite's status is 0 with failures"; errors=$((errors + 1)); fi
[ $errors -eq 0 ] && echo "tally: all counts right" || cat "$work/out"
exit $errors
