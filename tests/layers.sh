#!/usr/bin/env bash
# Fails when a program folder includes or links a folder above it, or a folder
# of its own level, so the layers stay one-way:
#   app -> shell -> trade/accounts/excel/sms -> panels -> shop/query -> db -> platform,
# and inside platform: report/excel/gridprint -> forms/sms -> jet/os (sms over os).
# Every include is resolved to a file of the tree as the compiler finds it: a
# quoted one beside the including file first, then from the root (which is on
# every include path); an angle-bracket one from the root. An include that names
# no file of the tree and no top folder is an outside header. A top folder (or
# platform sub-folder) without a level fails, so a new one must be placed.
# Target links are held to the same levels, and a link to a folder whose
# headers the linking folder never includes fails as unused.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# unit=level; a unit is a top folder, or a sub-folder of platform/.
levels="platform/jet=0 platform/os=0 platform/forms=1 platform/sms=1
        platform/gridprint=2 platform/excel=2 platform/report=2
        db=3 query=4 shop=4 panels=5 trade=6 accounts=6 excel=6 sms=6 shell=7 app=8"
# Within one level only these directions are allowed (shop reads query's types).
sideways="shop:query"
# Folders that are not program code: nothing checks them, and program code never
# includes or links them.
aside="tests bench scripts"

sources=(-name '*.h' -o -name '*.hh' -o -name '*.hpp' -o -name '*.hxx' -o -name '*.inl'
         -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx')

# Top folders, without hidden ones and build trees.
tops=()
for d in */; do
  d=${d%/}
  [ -f "$d/CMakeCache.txt" ] && continue
  tops+=("$d")
done
[ ${#tops[@]} -gt 0 ] || { echo "layers: no folders under $root"; exit 2; }

{
  echo "#levels" $levels
  echo "#sideways $sideways"
  echo "#aside $aside"
  echo "#tops ${tops[*]}"
  # Every file of the tree, for resolving includes.
  find "${tops[@]}" -type f | sed 's/^/#file /'
  # The platform sub-folders, so that each needs a level.
  [ -d platform ] && find platform -mindepth 1 -maxdepth 1 -type d | sed 's/^/#subdir /'
  # Every include line of program code: file, line, text.
  for t in "${tops[@]}"; do
    case " $aside " in *" $t "*) continue ;; esac
    find "$t" -type f \( "${sources[@]}" \) -print0 |
      xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' /dev/null
    # Target declarations and links, one statement a line.
    find "$t" -type f -name CMakeLists.txt -print0 | while IFS= read -r -d '' f; do
      tr '\n' ' ' < "$f" | grep -oE '(add_library|add_executable|target_link_libraries)[[:space:]]*\([^)]*\)' |
        sed "s|^|#cmake $f |"
    done
  done
} | awk '
function norm(p,    n, a, out, k, i) {
  n = split(p, a, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (a[i] == "" || a[i] == ".") continue
    if (a[i] == "..") { if (k == 0) return ""; k--; continue }
    out[++k] = a[i]
  }
  p = ""
  for (i = 1; i <= k; i++) p = p (i > 1 ? "/" : "") out[i]
  return p
}
function dirof(p) { return sub(/\/[^\/]*$/, "", p) ? p : "" }
function first(p) { sub(/\/.*$/, "", p); return p }
# The unit a path belongs to: its top folder, or platform/<sub>.
function unit(p,    n, a) {
  n = split(p, a, "/")
  if (a[1] == "platform" && n >= 3) return "platform/" a[2]
  return a[1]
}
function resolve(from, inc, quoted,    c) {
  if (quoted) {
    c = norm(dirof(from) "/" inc)
    if (c in exists) return c
  }
  c = norm(inc)
  if (c in exists) return c
  # Not in the tree (a header still to come): placed by its spelling.
  if (quoted && inc ~ /^\.\.?\//) return norm(dirof(from) "/" inc)
  if (first(inc) in istop && inc ~ /\//) return c
  return ""
}
function fail(msg) { print msg; bad = 1 }
function order(from, to, what, where) {
  if (from == to) return
  if (!(to in level)) {
    if (first(to) in isaside) fail(what " of a folder outside the program: " where)
    else fail(what " of a folder without a level (" to "): " where)
  } else if (level[to] > level[from]) fail("upward " what ": " where)
  else if (level[to] == level[from] && !((from ":" to) in side)) fail("sideways " what ": " where)
}
$1 == "#levels"   { for (i = 2; i <= NF; i++) { split($i, kv, "="); level[kv[1]] = kv[2] + 0; istop[first(kv[1])] = 1 }; next }
$1 == "#sideways" { for (i = 2; i <= NF; i++) side[$i] = 1; next }
$1 == "#aside"    { for (i = 2; i <= NF; i++) { isaside[$i] = 1; istop[$i] = 1 }; next }
$1 == "#tops" {
  for (i = 2; i <= NF; i++) {
    istop[$i] = 1
    if (!($i in isaside) && !($i in level) && $i != "platform") fail("top folder without a level: " $i)
  }
  next
}
$1 == "#file"   { exists[substr($0, 7)] = 1; next }
$1 == "#subdir" { if (!($2 in level)) fail("platform folder without a level: " $2); next }
$1 == "#cmake" {
  file = $2; kind = $3; sub(/\(.*/, "", kind)
  body = $0; sub(/^[^(]*\(/, "", body); sub(/\)[^)]*$/, "", body)
  n = split(body, w, /[[:space:]]+/); k = 0
  for (i = 1; i <= n; i++) if (w[i] != "") args[++k] = w[i]
  if (k == 0) next
  if (kind == "target_link_libraries") {
    for (i = 2; i <= k; i++) links[++nlinks] = args[1] SUBSEP args[i] SUBSEP file
  } else {
    owner[args[1]] = unit(file)
  }
  next
}
{
  # file:line:text
  from = $0; sub(/:.*/, "", from)
  rest = substr($0, length(from) + 2); lineno = rest; sub(/:.*/, "", lineno)
  text = substr(rest, length(lineno) + 2)
  inc = text; sub(/^[^<"]*[<"]/, "", inc)
  quoted = (substr(text, length(text) - length(inc), 1) == "\"")
  sub(/[>"].*$/, "", inc)
  to = resolve(from, inc, quoted)
  if (to == "") next
  fu = unit(from); tu = unit(to)
  uses[fu SUBSEP tu] = 1
  if (!(fu in level)) next  # its folder fails above
  order(fu, tu, "include", from ":" lineno ": " text)
}
END {
  for (i = 1; i <= nlinks; i++) {
    split(links[i], l, SUBSEP)
    if (!(l[1] in owner) || !(l[2] in owner)) continue  # outside libraries
    fu = owner[l[1]]; tu = owner[l[2]]
    if (!(fu in level)) continue
    where = l[3] ": " l[1] " -> " l[2]
    order(fu, tu, "link", where)
    if (fu != tu && !((fu SUBSEP tu) in uses)) fail("unused link (" fu " includes nothing of " tu "): " where)
  }
  if (!bad) print "layers: every include and link points down"
  exit bad
}'
