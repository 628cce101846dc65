#!/usr/bin/env bash
# Builds, installs the program into its portable program folder and starts it
# from there. The shop's data (dbOffice.db, filename.ini, newcolumn/) lives in that
# folder, so it survives a rebuild or a clean of build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
FOLDER="${BRIMVALE_HOME:-$HOME/Brimvale}"
cmake --install build --prefix "$FOLDER" >/dev/null
exec "$FOLDER/brimvale" "$@"
