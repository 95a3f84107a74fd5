#!/usr/bin/env bash
# Speed and resource figures of the real game under a private virtual X
# server (large enough for a 1600 x 1200 window): start-up to the first
# frame (cold and warm), frames presented during the slide-in, the
# cross-fade and the instructions zoom, CPU while waiting, while the solved
# screen glows and while the clock runs, peak memory over a played scenario
# and over a start and a new puzzle with an oversize picture cache, and the
# quit (window gone, process gone); then, on a larger screen, CPU while the
# solved screen glows at multiples 1 and 2 (GDK_SCALE=2) at 587 x 471 and
# 1200 x 860 points. Writes one JSON file.
#
# With SOAK_MINUTES above 0, a scripted player also plays that long on a
# 1920 x 1080 screen (soak.py) and the game's resident memory over time goes
# into the same file under "soak". RUNS 0 skips the other figures.
#
#   bench/scripts/play_figures.sh BUILD_DIR [RUNS] [OUT.json] [SOAK_MINUTES]
set -u
build=${1:?usage: $0 BUILD_DIR [RUNS] [OUT.json] [SOAK_MINUTES]}
runs=${2:-5}
out=${3:-$build/play_figures.json}
soak=${4:-0}
here=$(cd "$(dirname "$0")" && pwd)
status=0
if [ "$runs" != 0 ]; then
  TESSORA_XVFB_SCREEN=1920x1440x24 "$here/../../tests/e2e/run_under_xvfb.sh" \
    python3 "$here/play_figures.py" "$build" "$runs" "$out" || status=$?
fi
# The solved screen's glow at multiples 1 and 2 (GDK_SCALE): 1200 x 860
# points at multiple 2 need a screen of 2400 x 1720 pixels and more.
if [ "$runs" != 0 ]; then
  TESSORA_XVFB_SCREEN=2560x1920x24 "$here/../../tests/e2e/run_under_xvfb.sh" \
    python3 "$here/play_figures.py" "$build" "$runs" "$out" --solved-glow-scales || status=$?
fi
if [ "$soak" != 0 ]; then
  TESSORA_XVFB_SCREEN=1920x1080x24 "$here/../../tests/e2e/run_under_xvfb.sh" \
    python3 "$here/soak.py" "$build" "$soak" "$out" || status=$?
fi
exit "$status"
