#!/usr/bin/env bash
# Installs what is missing, builds in Release, prepares the program folder on
# first use (settings, a new database, the working folders) and starts VEL.
set -euo pipefail
cd "$(dirname "$0")"
SRC=$PWD
./scripts/deps.sh

# The documents and the guides open in the desktop's PDF viewer, through
# xdg-open: when no program is registered for PDF files (or the registered
# one is gone, or it is the English xpdf an older ./run.sh registered, or
# qpdfview as Debian starts it), install a small Qt viewer from Debian with
# its Italian interface (qpdfview) and register it for this user. Any other
# viewer the user chose stays the default.
pdf_viewer_ok() {
  local app dir d
  app=$(xdg-mime query default application/pdf 2>/dev/null || true)
  case "$app" in
    "" | xpdf.desktop | qpdfview.desktop) return 1 ;;
  esac
  for dir in "${XDG_DATA_HOME:-$HOME/.local/share}" ${XDG_DATA_DIRS:-/usr/local/share:/usr/share}; do
    for d in ${dir//:/ }; do
      [ -f "$d/applications/$app" ] && return 0
    done
  done
  return 1
}
if ! pdf_viewer_ok; then
  missing_viewer=()
  command -v qpdfview >/dev/null 2>&1 || missing_viewer+=(qpdfview)
  dpkg-query -W -f='${db:Status-Status}' qpdfview-translations 2>/dev/null | grep -qx installed \
    || missing_viewer+=(qpdfview-translations)
  if [ ${#missing_viewer[@]} -gt 0 ]; then
    echo "Nessun programma per i PDF: installo ${missing_viewer[*]}."
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing_viewer[@]}" >/dev/null
  fi
  # Debian's qpdfview.desktop starts it with --unique, which loses the
  # documents of a print run opened at once while its first window is still
  # starting (and needs a session bus): each document gets a window of its
  # own instead.
  apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
  mkdir -p "$apps"
  printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=qpdfview' 'Comment=Documenti PDF di VEL' \
    'Exec=qpdfview %F' 'Icon=qpdfview' 'Terminal=false' 'NoDisplay=true' 'MimeType=application/pdf;' \
    > "$apps/vel-qpdfview.desktop"
  xdg-mime default vel-qpdfview.desktop application/pdf
fi
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVEL_BUILD_TESTS=OFF -DVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target vel vel-newdb vel_templates vel_help

PROG=${VEL_HOME:-$SRC/program}
mkdir -p "$PROG/DataBase" "$PROG/stampe" "$PROG/ALLEGATI" "$PROG/Help"
if [ ! -f "$PROG/configurazione.ini" ]; then
  printf '[opzioni]\r\nTipoDb=M\r\nStrConn=\r\nPCDirF=\r\nDEBUG=0\r\n[connessione]\r\nlog=\r\n' > "$PROG/configurazione.ini"
fi
if [ ! -f "$PROG/DataBase/VEL.db" ]; then
  "$SRC/build-release/vel-newdb" --engine sqlite --file "$PROG/DataBase/VEL.db"
fi
# Files that ship with the program (templates, pictures, the guide); never
# overwrite what the agency already has (a template it replaced stays).
cp -rn "$SRC/build-release/program-data/." "$PROG/"
# The guides are the program's own: a newer build's guides replace the old
# ones.
cp -f "$SRC/build-release/program-data/Help/VEL - Manuale.pdf" "$SRC/build-release/program-data/Help/PEP.pdf" \
  "$PROG/Help/"
if [ -d "$SRC/data/program" ]; then
  cp -rn "$SRC/data/program/." "$PROG/"
fi

export VEL_HOME=$PROG
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The programs VEL opens (the PDF viewer) speak Italian too, unless the user
# chose otherwise.
export LANGUAGE=${LANGUAGE:-it}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Nessun display: VEL parte su un display virtuale (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$SRC/build-release/vel"
fi
exec "$SRC/build-release/vel"
