#!/usr/bin/env bash
# Builds the font baker and rewrites zvgui/platform/fontdata.cpp.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fonts=${1:-/usr/share/fonts/truetype/liberation}
build=${FONTBAKE_BUILD:-$root/build/fontbake}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"
"$build/fontbake" "$fonts" "$root/zvgui/platform/fontdata.cpp"
