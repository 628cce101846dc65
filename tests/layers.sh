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
# Symlinks are followed to the file they name. An include whose path is not
# spelled out (a macro) fails, as do include directories that name a program
# folder and brim_ targets named through variables or generator expressions:
# each would hide an edge from this reading.
# With --edges FILE it checks, instead of the spelling, the edges the compiler
# recorded (lines "<object's folder path> <header path>", both relative to the
# root; tests/layers_built.sh writes them), against the same levels.
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
edges=
if [ "${2:-}" = "--edges" ]; then edges=$(realpath "$3") || exit 2; fi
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
         -o -name '*.ipp' -o -name '*.tpp' -o -name '*.txx' -o -name '*.inc' -o -name '*.ixx'
         -o -name '*.cppm' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx')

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
  # Every file of the tree, for resolving includes, and where each symlink leads.
  find "${tops[@]}" \( -type f -o -type l \) | sed 's/^/#file /'
  find "${tops[@]}" -type l | while IFS= read -r l; do
    t=$(realpath -m --relative-to=. "$l")
    case $t in ../*|/*) ;; *) echo "#link $l $t" ;; esac
  done
  # The platform sub-folders, so that each needs a level.
  [ -d platform ] && find platform -mindepth 1 -maxdepth 1 -type d | sed 's/^/#subdir /'
  if [ -n "$edges" ]; then
    sed 's/^/#edge /' "$edges"
  else
    cmakes=()
    [ -f CMakeLists.txt ] && cmakes+=(CMakeLists.txt)
    for t in "${tops[@]}"; do
      case " $aside " in *" $t "*) continue ;; esac
      # Every include line of program code: file, line, text.
      find "$t" \( -type f -o -type l \) \( "${sources[@]}" \) -print0 |
        xargs -0 -r grep -HnE '^[[:space:]]*#[[:space:]]*include([^_[:alnum:]]|$)' /dev/null
      while IFS= read -r -d '' f; do cmakes+=("$f"); done < <(find "$t" -type f -name CMakeLists.txt -print0)
    done
    # Target declarations, links, include directories and variables, one statement a line.
    for f in "${cmakes[@]}"; do
      sed 's/#.*//' "$f" | tr '\n' ' ' |
        grep -oE '\b(add_library|add_executable|target_link_libraries|target_include_directories|include_directories|set|list|string)[[:space:]]*\(([^()]|\([^()]*\))*\)' |
        sed "s|^|#cmake $f |"
    done
  fi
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
# A path through a symlink (a file or a folder) becomes the path it leads to.
function real(p,    l, i, moved) {
  for (i = 0; i < 8; i++) {
    moved = 0
    for (l in linkto) {
      if (p == l) { p = linkto[l]; moved = 1; break }
      if (index(p, l "/") == 1) { p = linkto[l] substr(p, length(l) + 1); moved = 1; break }
    }
    if (!moved) break
  }
  return p
}
function resolve(from, inc, quoted,    c) {
  if (quoted) {
    c = norm(dirof(from) "/" inc)
    if (c in exists) return real(c)
  }
  c = norm(inc)
  if (c in exists) return real(c)
  c = real(c)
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
$1 == "#link"   { linkto[$2] = $3; next }
$1 == "#edge" {
  fu = unit($2); tu = unit(real($3))
  if (!(fu in level)) next
  order(fu, tu, "include (as built)", $2 " -> " $3)
  next
}
$1 == "#subdir" { if (!($2 in level)) fail("platform folder without a level: " $2); next }
$1 == "#cmake" {
  file = $2; kind = $3; sub(/\(.*/, "", kind)
  body = $0; sub(/^[^(]*\(/, "", body); sub(/\)[^)]*$/, "", body)
  n = split(body, w, /[[:space:]]+/); k = 0
  for (i = 1; i <= n; i++) if (w[i] != "") args[++k] = w[i]
  if (k == 0) next
  if (kind == "set" || kind == "list" || kind == "string") {
    if (body ~ /brim_/) fail("a brim_ target named through a variable: " file ": " kind "(" body ")")
  } else if (kind == "include_directories" || kind == "target_include_directories") {
    for (i = (kind == "include_directories" ? 1 : 2); i <= k; i++) {
      d = args[i]
      if (d ~ /^(PRIVATE|PUBLIC|INTERFACE|SYSTEM|BEFORE|AFTER)$/) continue
      # Only the root may be an include directory: it makes every include spell its folder.
      if (sub(/^\$\{(CMAKE_SOURCE_DIR|PROJECT_SOURCE_DIR|CMAKE_HOME_DIRECTORY)\}/, "", d)) d = norm(d)
      else if (sub(/^\$\{(CMAKE_CURRENT_SOURCE_DIR|CMAKE_CURRENT_LIST_DIR)\}/, "", d)) d = norm(dirof(file) "/" d)
      else if (d ~ /^[$\/]/) continue  # the folder of an outside library
      else d = norm(dirof(file) "/" d)
      if (d != "" && (first(d) in level || first(d) == "platform" || first(d) in isaside))
        fail("an include directory naming a program folder (" d "): " file)
    }
  } else if (kind == "target_link_libraries") {
    for (i = 2; i <= k; i++) {
      if (args[i] ~ /\$</ && args[i] ~ /brim_/) fail("a brim_ link through a generator expression: " file ": " args[1] " -> " args[i])
      links[++nlinks] = args[1] SUBSEP args[i] SUBSEP file
    }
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
  # What follows the word include, comments dropped.
  inc = text; sub(/^[^#]*#[[:space:]]*include/, "", inc)
  while (match(inc, /\/\*([^*]|\*+[^*\/])*\*+\//)) inc = substr(inc, 1, RSTART - 1) " " substr(inc, RSTART + RLENGTH)
  sub(/^[[:space:]]*/, "", inc)
  if (inc !~ /^[<"]/) { fail("an include whose path is not spelled out: " from ":" lineno ": " text); next }
  quoted = (substr(inc, 1, 1) == "\"")
  inc = substr(inc, 2); sub(/[>"].*$/, "", inc)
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
