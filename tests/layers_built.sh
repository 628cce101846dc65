#!/usr/bin/env bash
# The layer check on what the compiler read: every header recorded in the build's
# dependency records (ninja -t deps) is resolved (symlinks too) and held to the
# levels of tests/layers.sh, for every object of a program folder. It sees what a
# reading of the include lines can miss: macro includes, include directories,
# symlinks, files of any name.
#   layers_built.sh <source root> <build folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(realpath "${1:?source root}") || exit 2
build=$(realpath "${2:?build folder}") || exit 2
[ -f "$build/build.ninja" ] || { echo "layers: $build is not a Ninja build folder"; exit 2; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

ninja -C "$build" -t deps > "$work/deps" 2> "$work/err" || { cat "$work/err"; exit 2; }
[ -s "$work/deps" ] || { echo "layers: no dependency records in $build: build it first"; exit 2; }

# "<object> <dependency>" pairs, the dependency made absolute.
awk -v build="$build" '
  /^[^ \t]/ { obj = $1; sub(/:$/, "", obj); next }
  NF == 1 { dep = $1; if (dep !~ /^\//) dep = build "/" dep; print obj "\t" dep }
' "$work/deps" > "$work/pairs"

# Each dependency inside the source tree (not in the build folder), resolved.
cut -f2 "$work/pairs" | sort -u | grep -F "$root/" > "$work/paths"
: > "$work/real"
if [ -s "$work/paths" ]; then
  tr '\n' '\0' < "$work/paths" | xargs -0 realpath -m > "$work/resolved"
  paste "$work/paths" "$work/resolved" > "$work/real"
fi

# Edges for layers.sh: the object's folder path (as the build mirrors the source
# folders) and the header's path, both relative to the root.
awk -F'\t' -v root="$root/" -v build="$build/" '
  FNR == NR { real[$1] = $2; next }
  !($2 in real) { next }
  {
    r = real[$2]
    if (index(r, build) == 1 || index(r, root) != 1) next
    print $1, substr(r, length(root) + 1)
  }
' "$work/real" "$work/pairs" | sort -u > "$work/edges"

bash "$here/layers.sh" "$root" --edges "$work/edges"
