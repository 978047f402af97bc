#!/usr/bin/env bash
# The folders are layers, bottom up:
#   system <- shell <- catalog, cleaning <- grid <- app
# A file may include from its own folder and from the layers below it only,
# and nothing outside system/ but main.cpp includes system/PosixEnv.h.
set -uo pipefail
cd "$1"
declare -A rank=([system]=0 [shell]=1 [catalog]=2 [cleaning]=2 [grid]=3 [app]=4)
failed=0
for layer in "${!rank[@]}"; do
  while IFS= read -r line; do
    file=${line%%:*}
    dep=${line#*#include \"}
    dep=${dep%%/*}
    [ -n "${rank[$dep]+x}" ] || continue
    [ "$dep" = "$layer" ] && continue
    if [ "${rank[$dep]}" -ge "${rank[$layer]}" ]; then
      echo "upward: $file includes from $dep/"
      failed=1
    fi
  done < <(grep -rn '#include "[a-z]*/' "$layer" --include='*.h' --include='*.cpp')
done
while IFS= read -r file; do
  case "$file" in system/*|app/main.cpp) ;; *) echo "past Env: $file includes system/PosixEnv.h"; failed=1 ;; esac
done < <(grep -rl '#include "system/PosixEnv.h"' system shell catalog cleaning grid app)
[ $failed -eq 0 ] && echo "layers: no include runs upward"
exit $failed
