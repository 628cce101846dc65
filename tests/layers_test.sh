#!/usr/bin/env bash
# The layer check itself: each case builds a small tree and says whether the
# check must pass (0) or refuse it (1).
set -u
check=$(dirname "$0")/layers.sh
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
  mkdir -p "$tree"/{app,shell,trade,accounts/money,panels,shop,query,db} "$tree"/platform/{jet,os,forms,sms,report}
  while [ $# -gt 1 ]; do
    mkdir -p "$(dirname "$tree/$1")"
    case $2 in
      "-> "*) ln -s "${2#-> }" "$tree/$1" ;;
      *) printf '%s\n' "$2" >> "$tree/$1" ;;
    esac
    shift 2
  done
  bash "$check" "$tree" > "$work/out"
  local rc=$?
  if [ "$rc" -ne "$want" ] || ! grep -qF -- "$words" "$work/out"; then
    echo "FAIL: $what gave $rc, expected $want $words"; sed 's/^/  /' "$work/out"; failed=1
  fi
}
lib() { printf 'add_library(%s STATIC a.cpp)\n' "$1"; }

expect "1:upward include" "an upward include"          trade/a.cpp '#include "shell/shopmanage.h"'
expect "1:upward include" "an upward include, spaced"  trade/a.cpp '#  include   "shell/shopmanage.h"'
expect "1:sideways include" "a sideways include"         trade/a.cpp '#include "accounts/stockpage.h"'
expect 0 "a downward include"         shell/a.cpp '#include "trade/tradepage.h"'
expect 0 "a downward include"         accounts/a.cpp '#include "panels/shoppage.h"'
expect 0 "the allowed sideways one"   shop/a.cpp '#include "query/sqlpart.h"'
expect "1:sideways include" "its opposite"               query/a.cpp '#include "shop/context.h"'
expect 0 "a sub-folder of its own"    accounts/money/a.cpp '#include "accounts/stockpage.h"'
expect 0 "outside headers"            trade/a.cpp '#include <QString>' trade/a.cpp '#include "sqlite3.h"'
expect 0 "a header beside the file"   trade/a.cpp '#include "tradepage.h"' trade/tradepage.h '#pragma once'
expect "1:upward include" "a relative include"         trade/a.cpp '#include "../shell/shopmanage.h"'
expect "1:upward include" "a relative include of a file that exists" \
                                      trade/a.cpp '#include "../shell/shopmanage.h"' shell/shopmanage.h '#pragma once'
expect "1:upward include" "an angle-bracket include"   trade/a.cpp '#include <shell/shopmanage.h>'
expect "1:upward include" "a .hpp file"                trade/a.hpp '#include "shell/shopmanage.h"'
expect "1:upward include" "a .cc file"                 panels/a.cc '#include "trade/tradepage.h"'
expect "1:top folder without a level: common" "a top folder without a level" common/a.cpp '#include "platform/jet/jet.h"'
expect "1:include of a folder without a level" "an include of it"           query/a.cpp '#include "common/x.h"' common/x.h '#pragma once'
expect "1:outside the program" "program code including a test" trade/a.cpp '#include "tests/common/testhost.h"'
expect "1:upward include" "platform: jet including report" platform/jet/a.cpp '#include "platform/report/report.h"'
expect "1:upward include" "platform: jet including report, relative" platform/jet/a.cpp '#include "../report/report.h"'
expect "1:sideways include" "platform: forms including sms (one level)" platform/forms/a.cpp '#include "platform/sms/soap.h"'
expect "1:sideways include" "platform: os including jet (one level)" platform/os/a.cpp '#include "platform/jet/jet.h"'
expect 0 "platform: report including forms" platform/report/a.cpp '#include "platform/forms/dialogs.h"'
expect 0 "platform: sms including os" platform/sms/a.cpp '#include "platform/os/http.h"'
expect "1:platform folder without a level: platform/pdf" "a platform folder without a level" platform/pdf/a.cpp '#include "platform/jet/jet.h"'
expect "1:upward include" "platform including the program" platform/forms/a.cpp '#include "db/dataconn.h"'
expect 0 "a used downward link" \
  shell/CMakeLists.txt "$(lib brim_shell)" shell/CMakeLists.txt 'target_link_libraries(brim_shell PUBLIC brim_trade Qt6::Widgets)' \
  shell/a.cpp '#include "trade/tradepage.h"' trade/CMakeLists.txt "$(lib brim_trade)"
expect "1:upward link" "an upward link" \
  trade/CMakeLists.txt "$(lib brim_trade)" trade/CMakeLists.txt 'target_link_libraries(brim_trade
    PUBLIC brim_shell)' shell/CMakeLists.txt "$(lib brim_shell)"
expect "1:unused link" "an unused link" \
  panels/CMakeLists.txt "$(lib brim_panels)" panels/CMakeLists.txt 'target_link_libraries(brim_panels PUBLIC brim_os)' \
  platform/os/CMakeLists.txt "$(lib brim_os)"
# Spellings that hide an edge from a plain reading of the include lines.
expect "1:upward include" "an .ipp file"               trade/a.ipp '#include "shell/shopmanage.h"'
expect "1:upward include" "a comment before the path"  trade/a.cpp '#include /* the frame */ "shell/shopmanage.h"'
expect "1:not spelled out" "a macro include"           trade/a.cpp '#define FRAME "shell/shopmanage.h"' trade/a.cpp '#include FRAME'
expect "1:upward include" "a symlinked header"         shell/shopmanage.h '#pragma once' trade/frame.h '-> ../shell/shopmanage.h' \
                                                        trade/a.cpp '#include "trade/frame.h"'
expect "1:upward include" "a symlinked folder"         shell/shopmanage.h '#pragma once' trade/up '-> ../shell' \
                                                        trade/a.cpp '#include "trade/up/shopmanage.h"'
expect "1:upward include" "a source linked into a lower folder" trade/x.cpp '#include "panels/shoppage.h"' \
                                                        shop/y.cpp '-> ../trade/x.cpp'
expect "1:include directory naming a program folder" "an include directory added to a target" \
  trade/CMakeLists.txt "$(lib brim_trade)" trade/CMakeLists.txt 'target_include_directories(brim_trade PRIVATE ${CMAKE_SOURCE_DIR}/shell)'
expect "1:include directory naming a program folder" "a relative include directory" \
  trade/CMakeLists.txt 'include_directories(../shell)'
expect 0 "the root and outside folders as include directories" \
  CMakeLists.txt 'include_directories(${CMAKE_SOURCE_DIR})' \
  trade/CMakeLists.txt "$(lib brim_trade)" trade/CMakeLists.txt 'target_include_directories(brim_trade PRIVATE ${ZINT_INCLUDE_DIR} /usr/include/x)'
expect "1:named through a variable" "a link through a variable" \
  trade/CMakeLists.txt "$(lib brim_trade)" trade/CMakeLists.txt 'set(FRAME brim_shell)' \
  trade/CMakeLists.txt 'target_link_libraries(brim_trade PUBLIC ${FRAME})' shell/CMakeLists.txt "$(lib brim_shell)"
expect "1:named through a variable" "a link through a list in the root" \
  CMakeLists.txt 'list(APPEND FRAME brim_shell)' trade/CMakeLists.txt "$(lib brim_trade)"
expect "1:generator expression" "a link through a generator expression" \
  trade/CMakeLists.txt "$(lib brim_trade)" trade/CMakeLists.txt 'target_link_libraries(brim_trade PUBLIC $<$<BOOL:1>:brim_shell>)' \
  shell/CMakeLists.txt "$(lib brim_shell)"
expect 0 "outside libraries through variables" \
  trade/CMakeLists.txt "$(lib brim_trade)" trade/CMakeLists.txt 'set(EXTRA ${ZINT_LIBRARY})' \
  trade/CMakeLists.txt 'target_link_libraries(brim_trade PRIVATE ${EXTRA} $<$<BOOL:1>:Qt6::Widgets>)'
[ $failed -eq 0 ] && echo "layer check refuses what points up, sideways or nowhere"
exit $failed
