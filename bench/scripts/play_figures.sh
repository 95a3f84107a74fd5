#!/usr/bin/env bash
# Speed and resource figures of the real game under a private virtual X
# server (large enough for a 1600 x 1200 window): start-up to the first
# frame (cold and warm), frames presented during the slide-in, the
# cross-fade and the instructions zoom, CPU while waiting and while the clock
# runs, peak memory over a played scenario, and the quit (window gone,
# process gone). Writes one JSON file.
#
#   bench/scripts/play_figures.sh BUILD_DIR [RUNS] [OUT.json]
set -u
build=${1:?usage: $0 BUILD_DIR [RUNS] [OUT.json]}
runs=${2:-5}
out=${3:-$build/play_figures.json}
here=$(cd "$(dirname "$0")" && pwd)
export TESSORA_XVFB_SCREEN=1920x1440x24
exec "$here/../../tests/e2e/run_under_xvfb.sh" python3 "$here/play_figures.py" "$build" "$runs" "$out"
