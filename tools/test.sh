#!/usr/bin/env bash
# Builds every library and test with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test there (unit tests and fuzz corpus replays) through CTest;
# then builds them again in Release without sanitizers (a test that passes only
# through the sanitizers' allocator cannot hide) and runs every test there once
# more, and on a machine of 4 cores or more builds the fuzz targets in their own
# clang/libFuzzer build, replaying their corpora.
#
# What runs where: a sanitized test program takes up to a second to start, a
# Release one a tenth of that.  So the sanitized build runs each suite in a few
# long shuffled processes, every test once (label `shuffled`); the Release
# build makes the isolation check, each test alone in a process of its own
# (label `single`) and every test twice over in shuffled processes.
# Builds: $ZV_TEST_BUILD (default build/test), and beside it <that>-release and
# <that>-fuzz. $ZV_JOBS limits parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh" "$root/tools/apt-packages.txt" "$root/tools/apt-test-packages.txt"
build="${ZV_TEST_BUILD:-$root/build/test}"
jobs="${ZV_JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$root"
  export CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ZV_PLATFORM=headless
# Deals each suite's shuffled run into its parts anew (tests/CMakeLists.txt);
# set it to a seed printed by an earlier run to deal the parts as it did.
export ZV_SHARD_SEED="${ZV_SHARD_SEED:-$(date +%s)}"

# Prints how long the phase since the previous mark took.
phase_start=$SECONDS
phase_name=""
mark() {
  if [ -n "$phase_name" ]; then
    echo "== $phase_name: $((SECONDS - phase_start)) s"
  fi
  phase_name="$1"
  phase_start=$SECONDS
}

echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer (ZV_SHARD_SEED=$ZV_SHARD_SEED)"
mark "sanitized build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON "${launcher[@]}"
cmake --build "$build" -j "$jobs"
mark "sanitized tests: every test once, in shuffled processes"
echo "== $phase_name"
(cd "$build" && ctest --output-on-failure -j "$jobs" -LE '^single$')

mark "Release build"
echo "== Release build without sanitizers"
cmake -S "$root" -B "$build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_SANITIZE=OFF "${launcher[@]}" >/dev/null
cmake --build "$build-release" -j "$jobs"
mark "Release tests: each test alone, and all twice over in shuffled processes"
echo "== $phase_name"
(cd "$build-release" && ctest --output-on-failure -j "$jobs")

# The libFuzzer build compiles every library a third time: a machine of fewer
# than 4 cores leaves it to bigger ones, so that the run fits CI's time (the
# sanitized build has replayed the same corpora through its own driver).
if [ "$(nproc)" -lt 4 ]; then
  mark ""
  echo "== clang libFuzzer build: left out on a machine of $(nproc) cores"
  exit 0
fi
mark "clang libFuzzer build and corpus replays"
echo "== $phase_name"
CC=clang CXX=clang++ cmake -S "$root" -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON \
  -DZV_TESTS=ON "${launcher[@]}" >/dev/null
cmake --build "$build-fuzz" --target fuzz_targets -j "$jobs"
(cd "$build-fuzz" && ctest --output-on-failure -j "$jobs" -R '^fuzz_.*_corpus')
mark ""
