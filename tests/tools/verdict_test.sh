#!/usr/bin/env bash
# scripts/test's verdict (scripts/lib/verdict.sh) on two stand-in build trees,
# tiny CMake projects whose tests pass or fail at once: a run passes only when
# both trees configure and build and both suites find tests and pass them.
# Each tree's part of the output must say why, so that a failure for another
# reason does not count.
#   usage: verdict_test.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/verdict.sh"
work="$(mktemp -d)"
trap 'StopSuite32; rm -rf "$work"' EXIT
cd "$work"
failures=0

# The stand-in tree: KIND says what it does.
fixture="$work/fixture"
mkdir -p "$fixture"
cat >"$fixture/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(StandIn NONE)
if(KIND STREQUAL "unconfigurable")
    message(FATAL_ERROR "this stand-in tree does not configure")
endif()
if(KIND STREQUAL "unbuildable")
    add_custom_target(fails_to_build ALL COMMAND ${CMAKE_COMMAND} -E false)
endif()
enable_testing()
if(NOT KIND STREQUAL "no-tests")
    add_test(NAME passes COMMAND ${CMAKE_COMMAND} -E true)
endif()
if(KIND STREQUAL "failing")
    add_test(NAME fails COMMAND ${CMAKE_COMMAND} -E false)
endif()
EOF

BuildStandIn()
{
    local tree="$1" kind="$2"
    cmake -G Ninja -S "$fixture" -B "$tree" -DKIND="$kind" >"$tree.build.log" 2>&1 &&
        cmake --build "$tree" >>"$tree.build.log" 2>&1
}
Build32Tree()
{
    BuildStandIn "$standIn32" "$standInKind32"
}
Build64Tree()
{
    BuildStandIn "$standIn64" "$standInKind64"
}
Suite32Tree()
{
    RunCtest "$standIn32"
}
Suite64Tree()
{
    RunCtest "$standIn64"
}

# What a tree's part of the output holds, by the tree's kind.
Says()
{
    case "$1" in
    green) echo "100% tests passed, 0 tests failed out of 1" ;;
    failing) echo "50% tests passed, 1 tests failed out of 2" ;;
    no-tests) echo "No tests were found" ;;
    unbuildable | unconfigurable) echo "tree did not build: its suite is not run" ;;
    esac
}

# Case DESCRIPTION KIND32 KIND64 EXPECTED: the two trees' kinds (green,
# failing, no-tests, unbuildable, unconfigurable); EXPECTED is passes or fails.
# Each tree's part of the output must say what its kind does.
Case()
{
    local description="$1" expected="$4"
    standInKind32="$2" standInKind64="$3"
    local dir
    dir="$(mktemp -d "$work/case.XXXX")"
    standIn32="$dir/build" standIn64="$dir/build-x64"
    local status=0
    TestBothTrees "$dir/suite32.log" "$dir/suite64.log" "stand-in" >"$dir/output" 2>&1 || status=$?
    local verdict=passes
    [[ $status -eq 0 ]] || verdict=fails
    local part32 part64
    part32="$(sed -n "/^== 32-bit: its suite's output$/,/^== 64-bit: its suite's output$/p" "$dir/output")"
    part64="$(sed -n "/^== 64-bit: its suite's output$/,\$p" "$dir/output")"
    if [[ $verdict == "$expected" && "$part32" == *"$(Says "$standInKind32")"* &&
        "$part64" == *"$(Says "$standInKind64")"* ]]; then
        echo "ok: $description: $verdict (status $status)"
        return
    fi
    echo "FAIL: $description: expected it to $expected, the 32-bit part saying '$(Says "$standInKind32")'," \
        "the 64-bit part '$(Says "$standInKind64")'; it $verdict with status $status:" >&2
    sed 's/^/    /' "$dir/output" >&2
    failures=$((failures + 1))
}

Case "both trees green" green green passes
Case "a failing test in the 32-bit tree" failing green fails
Case "a failing test in the 64-bit tree" green failing fails
Case "a failing test in both trees" failing failing fails
Case "the 32-bit tree has no tests" no-tests green fails
Case "the 64-bit tree has no tests" green no-tests fails
Case "the 32-bit tree does not configure" unconfigurable green fails
Case "the 64-bit tree does not configure" green unconfigurable fails
Case "the 32-bit tree does not build" unbuildable green fails
Case "the 64-bit tree does not build" green unbuildable fails

# VerdictCase EXPECTED STATUS...: Verdict's own arithmetic over statuses.
VerdictCase()
{
    local expected="$1" verdict=passes
    shift
    Verdict "$@" || verdict=fails
    if [[ $verdict == "$expected" ]]; then
        echo "ok: Verdict $*: $verdict"
        return
    fi
    echo "FAIL: Verdict $*: expected it to $expected" >&2
    failures=$((failures + 1))
}

VerdictCase passes 0
VerdictCase passes 0 0 0
VerdictCase fails 1
VerdictCase fails 0 0 2
VerdictCase fails 0 127 0
VerdictCase fails 8 0 0

[[ $failures -eq 0 ]] || { echo "$failures case(s) failed" >&2; exit 1; }
