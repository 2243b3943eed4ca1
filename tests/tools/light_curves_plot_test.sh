#!/usr/bin/env bash
# The committed light-curve picture is what gnuplot draws from the committed
# data. gnuplot's SVG differs between its versions: under another version than
# the one that drew it, this says so and is skipped (77).
#   usage: light_curves_plot_test.sh DOCS_DIRECTORY
set -euo pipefail
docs="$1"

committedVersion="$(sed -n 's/.*Produced by GNUPLOT \([0-9.]* patchlevel [0-9]*\).*/\1/p' "$docs/light-curves.svg")"
[[ -n "$committedVersion" ]] || { echo "FAIL: $docs/light-curves.svg names no gnuplot version" >&2; exit 1; }
ourVersion="$(gnuplot --version | sed 's/^gnuplot //')"
if [[ "$ourVersion" != "$committedVersion" ]]; then
    echo "not compared: light-curves.svg was drawn by gnuplot $committedVersion, this is gnuplot $ourVersion"
    exit 77
fi

output="$(mktemp -d)"
trap 'rm -rf "$output"' EXIT
(cd "$docs" && gnuplot -c light-curves.gp light-curves.dat "$output/light-curves.svg")
if ! cmp "$docs/light-curves.svg" "$output/light-curves.svg"; then
    diff "$docs/light-curves.svg" "$output/light-curves.svg" | head -n 20 >&2 || true
    echo "FAIL: light-curves.svg is not what gnuplot draws from light-curves.dat" >&2
    exit 1
fi
echo "ok: light-curves.svg is gnuplot $ourVersion's drawing of light-curves.dat"
