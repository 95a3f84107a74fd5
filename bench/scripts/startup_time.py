"""Measures the time from starting the game to its first painted frame.

Run by startup_time.sh under a private X server (DISPLAY is set). Each run
starts the binary with private HOME and XDG folders, finds its window with
xdotool, and polls screenshots of it until the new-game button shows.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def window_of(pid, deadline):
    while time.monotonic() < deadline:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Tessora$"],
                           capture_output=True, text=True)
        if r.returncode == 0 and r.stdout.strip():
            return r.stdout.split()[0]
        time.sleep(0.005)
    return None


def button_shown(win):
    # The window's own picture: the new-game button at 466, 22 below the menu bar.
    r = subprocess.run(["xwininfo", "-id", win], capture_output=True, text=True)
    height = 0
    for line in r.stdout.splitlines():
        if line.strip().startswith("Height:"):
            height = int(line.split(":")[1])
    top = height - 471
    r = subprocess.run(["import", "-window", win, "-crop", "1x1+466+%d" % (top + 22), "txt:-"],
                       capture_output=True, text=True)
    for line in r.stdout.splitlines()[1:]:
        # "0,0: (r,g,b)  #RRGGBB  ..."
        rgb = line.split("(")[1].split(")")[0].split(",")
        return int(float(rgb[2])) > 0x20
    return False


def one_run(binary, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), SDL_AUDIODRIVER="dummy")
    start = time.monotonic()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = start + 30
        win = window_of(proc.pid, deadline)
        if win is None:
            return None
        while time.monotonic() < deadline:
            if button_shown(win):
                return time.monotonic() - start
        return None
    finally:
        proc.terminate()
        proc.wait(timeout=30)


def main():
    binary, runs, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    cold, warm = [], []
    for _ in range(runs):
        home = tempfile.mkdtemp(prefix="tessora-startup-")
        try:
            t = one_run(binary, home)
            if t is not None:
                cold.append(t)
            t = one_run(binary, home)
            if t is not None:
                warm.append(t)
        finally:
            shutil.rmtree(home, ignore_errors=True)
    result = {
        "runs": runs,
        "cold_median_s": statistics.median(cold) if cold else None,
        "warm_median_s": statistics.median(warm) if warm else None,
        "cold_s": cold,
        "warm_s": warm,
        "note": "includes polling screenshots every few ms; upper bounds",
    }
    with open(out, "w") as f:
        json.dump(result, f, indent=2)
    print(json.dumps(result, indent=2))


if __name__ == "__main__":
    main()
