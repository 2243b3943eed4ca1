#!/usr/bin/env bash
# A second build of the same source, from another directory and at another
# time, gives the same program and the same release zip, byte for byte. The
# source is copied as the working tree holds it; it carries no git history
# there, so the copy takes the source's time from SOURCE_DATE_EPOCH.
#   usage: release_same_bytes_test.sh SOURCE_DIR BUILD_DIR TOOLCHAIN_FILE SOURCE_DATE_EPOCH ZIP_NAME
set -euo pipefail
source="$1" build="$2" toolchain="$3" epoch="$4" zipName="$5"

if [[ -z "$epoch" ]]; then
    echo "not compared: the tree knows no source time (neither git nor SOURCE_DATE_EPOCH)"
    exit 77
fi
if ! git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not compared: $source is not a git checkout, so its files cannot be told from others"
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
copy="$work/another/place/for/the/source"
mkdir -p "$copy"
(cd "$source" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - --ignore-failed-read) |
    tar -xf - -C "$copy"
toolchain="$copy/${toolchain#"$source"/}"

SOURCE_DATE_EPOCH="$epoch" cmake -S "$copy" -B "$copy/out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$work/configure.log" ||
    { cat "$work/configure.log" >&2; echo "FAIL: the copy does not configure" >&2; exit 1; }
cmake --build "$copy/out" --target package >"$work/build.log" ||
    { tail -n 30 "$work/build.log" >&2; echo "FAIL: the copy does not build" >&2; exit 1; }

status=0
for file in app/MazeWalker.exe release/MazeWalker.exe "$zipName" SHA256SUMS; do
    if cmp "$build/$file" "$copy/out/$file"; then
        echo "ok: $file: the same $(stat -c %s "$build/$file") bytes, sha256 $(sha256sum "$build/$file" | cut -c1-16)…"
    else
        cmp -l "$build/$file" "$copy/out/$file" | head -n 10 >&2 || true
        echo "FAIL: $file differs between $build and $copy/out" >&2
        status=1
    fi
done
exit $status
