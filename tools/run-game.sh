#!/usr/bin/env bash
# Starts the game from a build's bin folder. Until the window exists the game runs headless
# on its default scene and prints the flight log.
set -euo pipefail
bin=$1; shift
if [ $# -eq 0 ]; then
    exec "$bin/velkor" --headless --seconds 30 --speed max
fi
exec "$bin/velkor" "$@"
