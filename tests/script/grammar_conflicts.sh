#!/usr/bin/env bash
# The zvScript grammar has exactly one conflict, the dangling else, which
# bison resolves by shifting.  Usage: grammar_conflicts.sh BISON GRAMMAR
set -u
out=$("$1" -Wcounterexamples -o /dev/null "$2" 2>&1)
conflicts=$(printf '%s\n' "$out" | grep -c 'conflict')
if [ "$conflicts" -ne 1 ] || ! printf '%s\n' "$out" | grep -q 'shift/reduce conflict on token KW_ELSE'; then
  printf '%s\n' "$out"
  echo "expected exactly one shift/reduce conflict, on else"
  exit 1
fi
echo "one conflict: the dangling else"
