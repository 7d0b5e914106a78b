#!/usr/bin/env bash
# Installs what is missing, builds in Release, prepares the program folder on
# first use (settings, a new database, the working folders) and starts VEL.
set -euo pipefail
cd "$(dirname "$0")"
SRC=$PWD
./scripts/deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVEL_BUILD_TESTS=OFF -DVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target vel vel-newdb vel_templates

PROG=${VEL_HOME:-$SRC/program}
mkdir -p "$PROG/DataBase" "$PROG/stampe" "$PROG/ALLEGATI" "$PROG/Help"
if [ ! -f "$PROG/configurazione.ini" ]; then
  printf '[opzioni]\r\nTipoDb=M\r\nStrConn=\r\nPCDirF=\r\nDEBUG=0\r\n[connessione]\r\nlog=\r\n' > "$PROG/configurazione.ini"
fi
if [ ! -f "$PROG/DataBase/VEL.db" ]; then
  "$SRC/build-release/vel-newdb" --engine sqlite --file "$PROG/DataBase/VEL.db"
fi
# Files that ship with the program (templates, pictures, guides); never
# overwrite what the agency already has (a template it replaced stays).
cp -rn "$SRC/build-release/program-data/." "$PROG/"
if [ -d "$SRC/data/program" ]; then
  cp -rn "$SRC/data/program/." "$PROG/"
fi

export VEL_HOME=$PROG
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Nessun display: VEL parte su un display virtuale (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$SRC/build-release/vel"
fi
exec "$SRC/build-release/vel"
