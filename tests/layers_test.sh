#!/usr/bin/env bash
# The layer check itself: it must refuse an upward and a sideways include and
# pass a downward one.
set -u
check=$(dirname "$0")/layers.sh
tree=$(mktemp -d); trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/trade "$tree"/shell "$tree"/accounts "$tree"/panels
expect() {  # expect <exit code> <file> <include line>
  rm -f "$tree"/*/*.cpp
  echo "$3" > "$tree/$2"
  bash "$check" "$tree" > /dev/null
  local rc=$?
  if [ "$rc" -ne "$1" ]; then echo "FAIL: $2 with $3 gave $rc, expected $1"; exit 1; fi
}
expect 1 trade/a.cpp '#include "shell/shopmanage.h"'
expect 1 panels/a.cpp '#include "trade/tradepage.h"'
expect 1 trade/a.cpp '#include "accounts/stockpage.h"'
expect 0 shell/a.cpp '#include "trade/tradepage.h"'
expect 0 accounts/a.cpp '#include "panels/shoppage.h"'
echo "layer check refuses upward and sideways includes"
