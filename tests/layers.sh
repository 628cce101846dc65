#!/usr/bin/env bash
# Fails when a program folder includes a folder above it, or when two folders of
# one level include each other, so the layers stay one-way:
# app -> shell -> trade/accounts/excel/sms -> panels -> shop/query -> db -> platform.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
declare -A level=([platform]=0 [db]=1 [query]=2 [shop]=2 [panels]=3 [trade]=4 [accounts]=4 [excel]=4 [sms]=4
                  [shell]=5 [app]=6)
# Within one level only these directions are allowed (shop reads query's types).
declare -A sideways=([shop:query]=1)
bad=0
for from in "${!level[@]}"; do
  [ -d "$from" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    inc=${hit#*\"}; to=${inc%%/*}
    [ -n "${level[$to]:-}" ] && [ "$to" != "$from" ] || continue
    if [ "${level[$to]}" -gt "${level[$from]}" ]; then
      echo "upward include: $hit"; bad=1
    elif [ "${level[$to]}" -eq "${level[$from]}" ] && [ -z "${sideways[$from:$to]:-}" ]; then
      echo "sideways include: $hit"; bad=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include\s+"[a-z]+/' "$from")
done
[ $bad -eq 0 ] && echo "layers: every include points down"
exit $bad
