#!/usr/bin/env bash
# The layer check on the build's dependency records: each case builds a small
# two-folder project with CMake and Ninja, planting one way of reaching a header
# of a folder above, and says whether the check must pass (0) or refuse it (1).
# Links through variables never show in those records: layers_test.sh has them.
set -u
check=$(dirname "$0")/layers_built.sh
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failed=0
# expect <exit code>[:<words the report must hold>] <what> [<file> <text>]...
# A text "-> <target>" makes the file a symlink to <target>.
expect() {
  local want=${1%%:*} words=
  case $1 in *:*) words=${1#*:} ;; esac
  local what=$2; shift 2
  local tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree"/{shell,trade}
  cat > "$tree/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(layers LANGUAGES CXX)
include_directories(${CMAKE_SOURCE_DIR})
add_subdirectory(trade)
add_subdirectory(shell)
EOF
  printf '#pragma once\ninline int frame() { return 1; }\n' > "$tree/shell/shopmanage.h"
  printf '#include "shell/shopmanage.h"\nint shell() { return frame(); }\n' > "$tree/shell/s.cpp"
  printf 'add_library(brim_shell STATIC s.cpp)\n' > "$tree/shell/CMakeLists.txt"
  printf '#pragma once\n' > "$tree/trade/tradepage.h"
  printf 'add_library(brim_trade STATIC a.cpp)\n' > "$tree/trade/CMakeLists.txt"
  while [ $# -gt 1 ]; do
    mkdir -p "$(dirname "$tree/$1")"
    case $2 in
      "-> "*) ln -s "${2#-> }" "$tree/$1" ;;
      *) printf '%s\n' "$2" >> "$tree/$1" ;;
    esac
    shift 2
  done
  if ! cmake -S "$tree" -B "$tree/build" -G Ninja > "$work/out" 2>&1 ||
     ! cmake --build "$tree/build" >> "$work/out" 2>&1; then
    echo "FAIL: $what did not build"; sed 's/^/  /' "$work/out"; failed=1; return
  fi
  bash "$check" "$tree" "$tree/build" > "$work/out"
  local rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -qF -- "$words" "$work/out"; then
    echo "FAIL: $what gave $rc, expected $want $words"; sed 's/^/  /' "$work/out"; failed=1
  fi
}

expect 0 "downward and own includes" \
  trade/a.cpp '#include "trade/tradepage.h"' shell/s.cpp '#include "trade/tradepage.h"'
expect "1:upward include (as built)" "a plain upward include" \
  trade/a.cpp '#include "shell/shopmanage.h"'
expect "1:upward include (as built)" "an include directory added to a target" \
  trade/CMakeLists.txt 'target_include_directories(brim_trade PRIVATE ${CMAKE_SOURCE_DIR}/shell)' \
  trade/a.cpp '#include "shopmanage.h"'
expect "1:upward include (as built)" "an .ipp file" \
  trade/a.ipp '#include "shell/shopmanage.h"' trade/a.cpp '#include "trade/a.ipp"'
expect "1:upward include (as built)" "a symlinked header" \
  trade/frame.h '-> ../shell/shopmanage.h' trade/a.cpp '#include "trade/frame.h"'
expect "1:upward include (as built)" "a comment before the path" \
  trade/a.cpp '#include /* the frame */ "shell/shopmanage.h"'
expect "1:upward include (as built)" "a macro include" \
  trade/a.cpp '#define FRAME "shell/shopmanage.h"' trade/a.cpp '#include FRAME'
[ $failed -eq 0 ] && echo "the build's dependency records refuse what points up"
exit $failed
