#!/usr/bin/env bash
# Builds every library and test with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole test suite (unit tests and fuzz corpus replays) through CTest;
# then the unit tests once more in a Release build without sanitizers (a test
# that passes only through the sanitizers' allocator cannot hide), and the fuzz
# targets in their own clang/libFuzzer build, replaying their corpora.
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

echo "== Debug build with AddressSanitizer and UndefinedBehaviorSanitizer: every test (ZV_SHARD_SEED=$ZV_SHARD_SEED)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON "${launcher[@]}"
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs")

# A machine of fewer than 4 cores has time for the sanitized build and every
# test only: the Release build and the libFuzzer build are left to bigger
# machines, so that the run fits CI's time.
if [ "$(nproc)" -lt 4 ]; then
  echo "== Release and libFuzzer builds: left out on a machine of $(nproc) cores"
  exit 0
fi

# Each test once in its own process (the shuffled repeats are the sanitized
# run's).
echo "== Release build without sanitizers: the tests again"
cmake -S "$root" -B "$build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_SANITIZE=OFF "${launcher[@]}" >/dev/null
cmake --build "$build-release" -j "$jobs"
(cd "$build-release" && ctest --output-on-failure -j "$jobs" -E '_shuffled')

echo "== clang libFuzzer build: the fuzz targets replay their corpora"
CC=clang CXX=clang++ cmake -S "$root" -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON \
  -DZV_TESTS=ON "${launcher[@]}" >/dev/null
cmake --build "$build-fuzz" --target fuzz_targets -j "$jobs"
(cd "$build-fuzz" && ctest --output-on-failure -j "$jobs" -R '^fuzz_.*_corpus$')
