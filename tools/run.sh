#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the programs, stages the installation
# folder in build/release/stage and starts the modeler.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh"
build="$root/build/release"
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build"
if [ -x "$build/stage/bin/modeler" ]; then
  # Without arguments it opens the sample scene of the installation folder.
  if [ $# -eq 0 ]; then
    set -- "$build/stage/models/sample.3de"
  fi
  exec "$build/stage/bin/modeler" "$@"
else
  echo "Built and staged the installation folder in $build/stage; the modeler program is not built yet."
fi
