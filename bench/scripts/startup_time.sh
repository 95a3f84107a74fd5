#!/usr/bin/env bash
# Time from process start to the first painted frame of the real game, with
# a cold picture cache (a fresh private home) and a warm one (the same home
# again), under a private virtual X server. Writes a small JSON file.
#
#   bench/scripts/startup_time.sh BUILD_DIR [RUNS] [OUT.json]
#
# The first frame is the moment the new-game button's pill shows at its place
# in a screenshot of the window (polled every few milliseconds).
set -u
build=${1:?usage: $0 BUILD_DIR [RUNS] [OUT.json]}
runs=${2:-5}
out=${3:-$build/startup_time.json}
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../tests/e2e/run_under_xvfb.sh" python3 "$here/startup_time.py" "$build/bin/tessora" "$runs" "$out"
