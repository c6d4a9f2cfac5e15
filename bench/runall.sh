#!/usr/bin/env bash
# Builds every benchmark in Release (build/bench), runs each program once as
# it pins and samples itself, and writes the last full run into the table at
# the end of bench/README.md: the date, the machine's load average before
# each program, the processor its samples were pinned to, and each
# program's last line (time ours / peer).  Every program's whole output is
# kept in build/bench/runall/NAME.txt.
#   bash bench/runall.sh            all of them
#   bash bench/runall.sh expr ttf   only those (the table keeps the other rows)
#   BENCH_NOTE='text' bash bench/runall.sh ...   the text goes above the table
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/deps.sh" "$root/tools/apt-packages.txt" "$root/bench/apt-packages.txt"
build="$root/build/bench"
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BENCH=ON -DZV_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build"
out="$build/runall"
mkdir -p "$out"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in "$root"/bench/*/; do
    [ -f "$d/CMakeLists.txt" ] && names+=("$(basename "$d")")
  done
fi
table="$out/table.md"
readme="$root/bench/README.md"
# A build folder without a table of its own starts from the README's rows
# (rows written before the pinned column say "not recorded"), so a partial run
# keeps the others.
if [ ! -f "$table" ]; then
  grep '^| `bench_' "$readme" | awk -F' [|] ' 'NF == 4 { $0 = $1 " | " $2 " | " $3 " | not recorded | " $4 } 1' >"$table" || : >"$table"
fi
for n in "${names[@]}"; do
  prog="$build/bench/bench_$n"
  [ -x "$prog" ] || { echo "no $prog"; continue; }
  load=$(cut -d' ' -f1 /proc/loadavg)
  echo "== bench_$n (load $load)"
  if "$prog" >"$out/$n.txt" 2>&1; then
    last=$(tail -n 1 "$out/$n.txt")
  else
    last="failed (exit $?; see build/bench/runall/$n.txt)"
  fi
  echo "$last"
  pinned=$(sed -n 's/^every sample on \(processor [0-9]*\).*/\1/p' "$out/$n.txt" | head -n 1)
  grep -v "^| \`bench_$n\` |" "$table" >"$table.new" || true
  printf '| `bench_%s` | %s | %s | %s | %s |\n' "$n" "$(date -u +%Y-%m-%d)" "$load" "${pinned:-no}" "$last" >>"$table.new"
  sort "$table.new" >"$table"
  rm -f "$table.new"
done
# The README's table: everything from its marker on is rewritten.
marker="## The last full run"
{
  sed "/^$marker\$/,\$d" "$readme"
  echo "$marker"
  echo
  echo "Written by \`bash bench/runall.sh\` on $(nproc) processors; the load is the one-minute load"
  echo "average when the program started; pinned, the processor every sample ran on (no: where"
  echo "the system put it; not recorded: a row older than this column). Each row is the program's"
  echo "last line."
  # BENCH_NOTE: a word on the machine during the run (shared, say).
  [ -z "${BENCH_NOTE:-}" ] || { echo; echo "$BENCH_NOTE"; }
  echo
  echo "| program | date | load | pinned | last line |"
  echo "|---|---|---|---|---|"
  cat "$table"
} >"$readme.new"
mv "$readme.new" "$readme"
