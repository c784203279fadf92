#!/usr/bin/env bash
# The version a build gets from git, in a repository of its own: before the
# first tag, on a tag, after it, with a changed tree; and in the order apt
# sorts them.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/version"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
errors=0
git init -q . && git config user.email t@example && git config user.name t
printf 'project(velinfo VERSION 1.0.0 LANGUAGES CXX)\n' >CMakeLists.txt
commit() { echo "$1" >>file; git add -A; git -c commit.gpgsign=false commit -qm "$1"; }

# Leaves the version in `got`; run in this shell, never in $(...), so that
# a failure is counted and shown.
check() {  # name pattern
    got=$(velinfo_version)
    if [[ ! $got =~ ^$2$ ]]; then
        echo "FAIL $1: got '$got', want /$2/" >&2
        errors=$((errors + 1))
    fi
}

commit one; commit two
check before_the_first_tag "1\.0\.0~git2\.g$(git rev-parse --short=12 HEAD)"; before=$got
git tag v1.0.0
check on_the_tag "1\.0\.0"; release=$got
git tag v1.0.0-rc1  # not a release's tag: ignored
commit three
check after_the_tag "1\.0\.0\+git1\.g$(git rev-parse --short=12 HEAD)"; after=$got
echo changed >>file
check a_changed_tree "1\.0\.0\+git1\.g[0-9a-f]{12}\.modified"
git checkout -q file
git checkout -q v1.0.0
check the_tag_checked_out "1\.0\.0"
echo changed >>file
check a_changed_tree_on_the_tag "1\.0\.0\+git0\.g[0-9a-f]{12}\.modified"
git checkout -q file
# A source tree without git (GIT_DIR pointing nowhere stands for it).
(GIT_DIR=/nonexistent velinfo_version | grep -qx '1\.0\.0') ||
    { echo "FAIL outside_a_clone"; errors=$((errors + 1)); }

# Run as a command, it prints the version of the clone it lies in.
mkdir -p scripts/lib && cp "$here/../../scripts/lib/version" scripts/lib/version
git add -A && git -c commit.gpgsign=false commit -qm "the script"
check as_sourced ".*"; sourced=$got
ran=$(cd / && "$work/scripts/lib/version")
[ -n "$ran" ] && [ "$ran" = "$sourced" ] ||
    { echo "FAIL run as a command: printed '$ran', want '$sourced'" >&2; errors=$((errors + 1)); }

# apt's order: before the tag < the release < after it.
dpkg --compare-versions "$before" lt "$release" && dpkg --compare-versions "$release" lt "$after" ||
    { echo "FAIL apt's order: $before, $release, $after"; errors=$((errors + 1)); }
# The release guide's example of a download's version names a commit of this
# repository, and that commit builds with that version.
root=$(cd "$here/../.." && pwd)
example=$(grep -o -m 1 '1\.0\.0~git[0-9]*\.g[0-9a-f]\{12\}' "$root/docs/RELEASING.md" | head -n 1)
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    if [ -z "$example" ] || ! git -C "$root" worktree add -q --detach "$work/example" "${example##*.g}" 2>/dev/null; then
        echo "FAIL the release guide's example '$example' names a commit of this repository"
        errors=$((errors + 1))
    else
        got=$(cd "$work/example" && velinfo_version)
        [ "$got" = "$example" ] || { echo "FAIL the release guide's example: that commit builds as '$got'"; errors=$((errors + 1)); }
        git -C "$root" worktree remove --force "$work/example"
    fi
fi
# A build folder configured by hand follows the commit each time CMake
# configures; a version given by hand stays.
cmake_project=$work/configured
mkdir -p "$cmake_project/cmake" "$cmake_project/scripts/lib"
cp "$here/../../cmake/Version.cmake" "$cmake_project/cmake/"
cp "$here/../../scripts/lib/version" "$cmake_project/scripts/lib/"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(velinfo VERSION 1.0.0 LANGUAGES NONE)\ninclude(cmake/Version.cmake)\n' \
    >"$cmake_project/CMakeLists.txt"
configured() {  # [cmake options]: the version the build folder calls itself
    cmake -S "$cmake_project" -B "$work/configured-build" "$@" >/dev/null 2>&1 &&
        sed -n 's/^VELINFO_VERSION:[A-Z]*=//p' "$work/configured-build/CMakeCache.txt"
}
(
    cd "$cmake_project" && git init -q . && git config user.email t@example && git config user.name t &&
        git add -A && git -c commit.gpgsign=false commit -qm one
) || errors=$((errors + 1))
first=$(configured)
(cd "$cmake_project" && echo two >file && git add -A && git -c commit.gpgsign=false commit -qm two)
second=$(configured)
want=$(cd "$cmake_project" && velinfo_version)
if [ "$first" = "$second" ] || [ "$second" != "$want" ]; then
    echo "FAIL a build folder configured again names the new commit: '$first', then '$second', want '$want'"
    errors=$((errors + 1))
fi
by_hand=$(configured -DVELINFO_VERSION=2.0.0)
(cd "$cmake_project" && echo three >>file && git add -A && git -c commit.gpgsign=false commit -qm three)
again=$(configured)
[ "$by_hand" = 2.0.0 ] && [ "$again" = 2.0.0 ] ||
    { echo "FAIL a version given by hand stays: '$by_hand', then '$again'"; errors=$((errors + 1)); }

[ $errors -eq 0 ] && echo "version: all right"
exit $errors
