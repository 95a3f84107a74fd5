"""A long scripted play of the real game and its resident memory over time.

Run under a private X server (DISPLAY set) by play_figures.sh when asked for
minutes of soak:

    python3 soak.py BUILD_DIR MINUTES [OUT.json]

The figures go into OUT.json (default BUILD_DIR/play_figures.json) under
"soak"; the file's other figures stay.

The player mixes, at random with a fixed seed: drags on the board, clicks,
wheel steps, arrow keys, space, new puzzles, the level list (opened, scrolled,
closed), window sizes up to 1200 x 900, and full screen (the screen is
1920 x 1080 under play_figures.sh). The game's resident memory (VmRSS) is read
every second; the figures are the start, the medians of the first and second
halves, their ratio, the peak, the curve itself and the player's actions
with their times.
"""
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from play_figures import Game, add_to_figures, second_start


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True)


def geometry(window):
    r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True)
    values = dict(l.split("=", 1) for l in r.stdout.split() if "=" in l)
    return int(values.get("WIDTH", 587)), int(values.get("HEIGHT", 471))


class Player:
    def __init__(self, game, rng, t0):
        self.g = game
        self.rng = rng
        self.full = False
        self.t0 = t0
        self.log = []

    def board_point(self):
        # The board fills most of the right part of the window.
        w, h = geometry(self.g.window)
        return int(w * self.rng.uniform(0.5, 0.85)), int(h * self.rng.uniform(0.3, 0.8))

    def drag(self):
        x, y = self.board_point()
        xdo("mousemove", "--window", self.g.window, x, y)
        xdo("mousedown", 1)
        for _ in range(self.rng.randint(3, 12)):
            x += self.rng.randint(-40, 40)
            y += self.rng.randint(-40, 40)
            xdo("mousemove", "--window", self.g.window, x, y)
            time.sleep(0.03)
        xdo("mouseup", 1)

    def click(self):
        x, y = self.board_point()
        xdo("mousemove", "--window", self.g.window, x, y)
        xdo("click", 1)

    def wheel(self):
        x, y = self.board_point()
        xdo("mousemove", "--window", self.g.window, x, y)
        xdo("click", "--repeat", self.rng.randint(1, 6), "--delay", 30, self.rng.choice([4, 5, 6, 7]))

    def keys(self):
        self.g.key(*[self.rng.choice(["Left", "Right", "Up", "Down", "space"]) for _ in range(self.rng.randint(1, 6))])

    def new_puzzle(self):
        self.g.key(self.rng.choice(["n", "r"]))
        time.sleep(0.8)

    def level_list(self):
        self.g.key("l")
        time.sleep(1.0)
        w, h = geometry(self.g.window)
        xdo("mousemove", "--window", self.g.window, w // 2, h // 2)
        xdo("click", "--repeat", self.rng.randint(1, 10), "--delay", 40, self.rng.choice([4, 5]))
        time.sleep(0.5)
        self.g.key(self.rng.choice(["Escape", "Return"]))
        time.sleep(0.8)

    def resize(self):
        if self.full:
            return
        xdo("windowsize", "--sync", self.g.window, self.rng.randint(587, 1200), self.rng.randint(471, 900))
        time.sleep(0.5)

    def full_screen(self):
        self.g.key("F11")
        self.full = not self.full
        time.sleep(1.5)

    def step(self):
        actions = [(self.drag, 30), (self.click, 8), (self.wheel, 12), (self.keys, 15), (self.new_puzzle, 8),
                   (self.level_list, 4), (self.resize, 8), (self.full_screen, 3)]
        action = self.rng.choices([a for a, _ in actions], [w for _, w in actions])[0]
        self.log.append((round(time.monotonic() - self.t0, 1), action.__name__))
        action()
        time.sleep(self.rng.uniform(0.1, 0.4))


def soak(binary, minutes, seed=1):
    home = tempfile.mkdtemp(prefix="tessora-soak-")
    try:
        g = second_start(binary, home)
        time.sleep(2)
        curve = []
        stop = threading.Event()
        t0 = time.monotonic()

        def sample():
            while not stop.is_set():
                kib = rss_kib(g.proc.pid)
                if kib is not None:
                    curve.append((round(time.monotonic() - t0, 1), round(kib / 1024.0, 1)))
                stop.wait(1.0)

        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()
        player = Player(g, random.Random(seed), t0)
        end = t0 + minutes * 60.0
        while time.monotonic() < end and g.proc.poll() is None:
            player.step()
        stop.set()
        sampler.join()
        alive = g.proc.poll() is None
        if player.full:
            player.full_screen()
        g.quit()
        half = minutes * 30.0
        first = [m for t, m in curve if t < half]
        second = [m for t, m in curve if t >= half]
        result = {"minutes": minutes, "seed": seed, "game_alive_at_end": alive,
                  "start_mb": curve[0][1] if curve else None,
                  "first_half_median_mb": statistics.median(first) if first else None,
                  "second_half_median_mb": statistics.median(second) if second else None,
                  "peak_mb": max(m for _, m in curve) if curve else None,
                  "curve_s_mb": curve, "actions_s": player.log}
        if first and second:
            result["second_over_first"] = round(result["second_half_median_mb"] / result["first_half_median_mb"], 3)
        return result
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    build, minutes = sys.argv[1], float(sys.argv[2])
    out = sys.argv[3] if len(sys.argv) > 3 else os.path.join(build, "play_figures.json")
    result = soak(os.path.join(build, "bin", "tessora"), minutes)
    add_to_figures(out, "soak", result)
    summary = {k: v for k, v in result.items() if k not in ("curve_s_mb", "actions_s")}
    print(json.dumps(summary, indent=2))


if __name__ == "__main__":
    main()
