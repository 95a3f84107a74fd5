"""Speed and resource figures of the real game, measured as a player meets it.

Run by play_figures.sh under a private X server (DISPLAY is set). The game
runs with private HOME and XDG folders and TESSORA_FRAME_LOG=1, so it prints
one line "frame <CLOCK_MONOTONIC ms>" per presented frame. Figures:

- start-up: process start to the first presented frame, cold (fresh home,
  empty picture cache) and warm (the same home again), median of N runs;
- animations: frames presented during a slide-in (key n, 15 ticks), a
  cross-fade (space, 15 ticks) and the instructions zoom (key i, 20 ticks)
  against the frames their duration asks for at 60 Hz, at the window's design
  size 587 x 471 and at 1600 x 1200: the ticks of the animation's duration
  (from its first frame) in which a frame was presented;
- CPU used by the process over 10 s while it waits (no animation, no clock),
  while the solved screen glows (a stored game made solved: the new-game
  button pulses) and while the game clock runs (user + system time / wall
  time), and over the duration of a cross-fade and of the instructions zoom
  (from the animation's first frame; median of 5 of each, read from the
  scheduler's nanosecond run times of every thread);
- peak resident memory (VmHWM) of the game over the scenario "solve the
  first level by hand" of the real-window tests;
- peak resident memory (VmHWM) of a start until it settles and a new puzzle
  (key n) with an oversize picture cache, beside the same with the cache as
  the game left it, at multiple 1 and 2: every layer key recorded at width
  8000 with an 8000 x 8000 picture, and at 1200 with a crafted file (headers
  declaring 60000 or 65000 pixels, a GIF, an SVG, an icon, a picture cut
  short);
- quit: from Ctrl+Q to the window leaving the screen and to the process's
  end, median of N runs, half a second after a new puzzle (once its
  slide-in is over, while its pictures may still be on their way to the
  disk), after the level list first opened and after a solve;
- with --solved-glow-scales (a run of its own): CPU while the solved screen
  glows at 587 x 471 and 1200 x 860 points, at multiples 1 and 2
  (GDK_SCALE), median of N starts each.
"""
import contextlib
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

TICK_MS = 1000.0 / 60.0


class Game:
    def __init__(self, binary, home):
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), SDL_AUDIODRIVER="dummy", TESSORA_FRAME_LOG="1")
        self.frames = []
        self.started = time.monotonic() * 1000.0
        self.proc = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.window = None
        self.cpu_samples = []
        self.sampling = True
        self.sampler = threading.Thread(target=self._sample_cpu, daemon=True)
        self.sampler.start()

    def _sample_cpu(self):
        # (CLOCK_MONOTONIC ms, CPU ms of every thread) every 2 ms, so that the
        # CPU of a 250 ms stretch can be read at its frames.
        task = "/proc/%d/task" % self.proc.pid
        while self.sampling and self.proc.poll() is None:
            total = 0
            try:
                for tid in os.listdir(task):
                    try:
                        with open(os.path.join(task, tid, "schedstat")) as f:
                            total += int(f.read().split()[0])
                    except (OSError, ValueError, IndexError):
                        pass
            except OSError:
                break
            self.cpu_samples.append((time.monotonic() * 1000.0, total / 1e6))
            time.sleep(0.002)

    def cpu_ms_at(self, t_ms):
        """CPU time (ms) of the process at a CLOCK_MONOTONIC instant, from the
        samples around it."""
        samples = self.cpu_samples
        before = [s for s in samples if s[0] <= t_ms]
        after = [s for s in samples if s[0] >= t_ms]
        if not before or not after:
            return None
        (t0, c0), (t1, c1) = before[-1], after[0]
        return c0 if t1 == t0 else c0 + (c1 - c0) * (t_ms - t0) / (t1 - t0)

    def _read(self):
        for line in self.proc.stdout:
            if line.startswith("frame "):
                self.frames.append(float(line.split()[1]))

    def wait_first_frame(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.frames:
                return (self.frames[0] - self.started) / 1000.0
            time.sleep(0.002)
        return None

    def wait_window(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), "--name",
                                "^Tessora$"], capture_output=True, text=True)
            if r.returncode == 0 and r.stdout.strip():
                self.window = r.stdout.split()[0]
                return True
            time.sleep(0.02)
        return False

    def wait_idle(self, quiet_ms=1200, timeout=30):
        # Until no frame has come for quiet_ms.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            last = self.frames[-1] if self.frames else self.started
            if time.monotonic() * 1000.0 - last > quiet_ms:
                return True
            time.sleep(0.05)
        return False

    def key(self, *keys):
        subprocess.run(["xdotool", "windowactivate", "--sync", self.window], capture_output=True)
        subprocess.run(["xdotool", "key", "--delay", "40"] + list(keys), capture_output=True)

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def quit(self):
        self.sampling = False
        if self.window:
            self.key("ctrl+q")
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.terminate()
            self.proc.wait(timeout=20)


def startup(binary, runs):
    cold, warm = [], []
    for _ in range(runs):
        home = tempfile.mkdtemp(prefix="tessora-figures-")
        try:
            for times in (cold, warm):
                g = Game(binary, home)
                t = g.wait_first_frame()
                g.wait_window()
                time.sleep(1.5)
                g.quit()
                if t is not None:
                    times.append(t)
        finally:
            shutil.rmtree(home, ignore_errors=True)
    return {"runs": runs, "cold_median_s": statistics.median(cold) if cold else None,
            "warm_median_s": statistics.median(warm) if warm else None, "cold_s": cold, "warm_s": warm}


def ticks_with_a_frame(frames, after_ms, ticks):
    """The most 60 Hz ticks, over any stretch of `ticks` ticks after the key,
    in which at least one frame was presented: a tick without a frame is a
    refresh of a 60 Hz display that showed nothing new. The stretches start
    at a frame or up to a tick before one, in steps of half a millisecond:
    the refreshes of a display need not begin where a frame came, and frames
    paced one per refresh come at varying times within their refreshes, as
    long as drawing and presenting them takes."""
    times = [t for t in frames if t >= after_ms]
    best = 0
    for i, first in enumerate(times):
        for step in range(0, int(2 * TICK_MS) + 1):
            start = first - step / 2.0
            covered = set()
            for t in times[i:]:
                k = int((t - start) / TICK_MS)
                if k >= ticks:
                    break
                covered.add(k)
            best = max(best, len(covered))
            if best == ticks:
                return best
    return best


def frames_in_stretch(frames, after_ms, duration_ms):
    times = [t for t in frames if t >= after_ms]
    best = 0
    j = 0
    for i in range(len(times)):
        while times[i] - times[j] >= duration_ms:
            j += 1
        best = max(best, i - j + 1)
    return best


def animation(game, keys, ticks, settle_keys=()):
    game.wait_idle()
    t = time.monotonic() * 1000.0
    game.key(*keys)
    time.sleep(1.5)
    presented = ticks_with_a_frame(game.frames, t, ticks)
    found = frames_in_stretch(game.frames, t, ticks * TICK_MS)
    for k in settle_keys:
        game.key(k)
    # "presented" counts the ticks that got a frame; "frames_in_stretch" is
    # every frame the loop presented over the same duration.
    return {"asked": ticks, "presented": presented, "missing": ticks - presented, "frames_in_stretch": found}


def animation_cpu(game, keys, ticks, settle_keys=(), repeats=5):
    """CPU of the process (percent of one core) over the animation's duration
    from its first frame after the key, median of `repeats`."""
    percents = []
    for _ in range(repeats):
        game.wait_idle(quiet_ms=500)
        t = time.monotonic() * 1000.0
        game.key(*keys)
        time.sleep(1.0)
        after = [f for f in game.frames if f >= t]
        if after:
            start, end = after[0], after[0] + ticks * TICK_MS
            c0, c1 = game.cpu_ms_at(start), game.cpu_ms_at(end)
            if c0 is not None and c1 is not None:
                percents.append(round(100 * (c1 - c0) / (end - start), 1))
        for k in settle_keys:
            game.key(k)
            time.sleep(0.8)
    return {"median_percent": statistics.median(percents) if percents else None, "percents": percents}


def key_list(data):
    """The pairs of a stored record in the game's binary key-list form: a
    width code (1, 2 or 4), then per pair a key-length byte, the key, the
    value's length in that many big-endian bytes and the value."""
    width, pos, pairs = data[0], 1, []
    while pos < len(data):
        n = data[pos]
        key = data[pos + 1:pos + 1 + n]
        pos += 1 + n
        length = int.from_bytes(data[pos:pos + width], "big")
        pos += width
        pairs.append((key, data[pos:pos + length]))
        pos += length
    return pairs


def key_list_data(pairs):
    longest = max((len(v) for _, v in pairs), default=0)
    width = 1 if longest <= 0xFF else 2 if longest <= 0xFFFF else 4
    out = bytearray([width])
    for k, v in pairs:
        out += bytes([len(k)]) + k + len(v).to_bytes(width, "big") + v
    return bytes(out)


def change_stored_game(home, change):
    """Rewrites the game in progress stored in home's preferences: change
    takes its (key, value) pairs and gives the new ones. False when no game
    is stored."""
    path = os.path.join(home, "config", "org.example.Tessora", "preferences")
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        prefs = key_list(f.read())
    found = False
    for i, (k, v) in enumerate(prefs):
        if k == b"GameWindowState" and v:
            prefs[i] = (k, key_list_data(change(key_list(v))))
            found = True
    with open(path, "wb") as f:
        f.write(key_list_data(prefs))
    return found


def mark_stored_game_solved(home):
    """Makes the stored game in progress a solved one: the board where the
    piece is, marked solved, so that the next start shows it solved, its
    new-game button glowing."""
    def solved(stored):
        piece = dict(stored)[b"piece_data"]
        return [(b"board_data", piece), (b"piece_data", piece), (b"solved", b"True")]
    return change_stored_game(home, solved)


def resize_to(game, width, height):
    """The game area resized to width x height points; at a multiple above 1
    (GDK_SCALE) the X window has that many times as many pixels."""
    if (width, height) == (587, 471):
        return
    scale = int(os.environ.get("GDK_SCALE", "1") or 1)
    r = subprocess.run(["xwininfo", "-id", game.window], capture_output=True, text=True)
    h = [int(l.split(":")[1]) for l in r.stdout.splitlines() if l.strip().startswith("Height:")][0]
    menu_bar = h - 471 * scale
    subprocess.run(["xdotool", "windowsize", "--sync", game.window, str(width * scale),
                    str(height * scale + menu_bar)], capture_output=True)


def solved_screen_cpu(binary, width, height):
    """CPU over 10 s while a solved board stays on screen, its new-game
    button glowing, and the frames presented meanwhile (the glow's steps)."""
    home = tempfile.mkdtemp(prefix="tessora-figures-")
    try:
        g = second_start(binary, home, between=mark_stored_game_solved)
        if g is None:
            return None
        resize_to(g, width, height)
        time.sleep(4)
        c0, w0, f0 = g.cpu_seconds(), time.monotonic(), len(g.frames)
        time.sleep(10)
        wall = time.monotonic() - w0
        result = {"cpu_percent": round(100 * (g.cpu_seconds() - c0) / wall, 2),
                  "frames_per_s": round((len(g.frames) - f0) / wall, 1)}
        g.quit()
        return result
    finally:
        shutil.rmtree(home, ignore_errors=True)


def second_start(binary, home, between=None):
    """The game started a second time in home: a first start (instructions
    for 10 s) is quit at once, and the second closes them after 1 s. With
    `between`, it is called with home before the second start, and a false
    answer starts nothing (None)."""
    g = Game(binary, home)
    g.wait_window()
    time.sleep(1.5)
    g.quit()
    if between is not None and not between(home):
        return None
    g = Game(binary, home)
    g.wait_window()
    return g


def animations_at(binary, width, height):
    home = tempfile.mkdtemp(prefix="tessora-figures-")
    try:
        g = second_start(binary, home)
        resize_to(g, width, height)
        time.sleep(3)
        g.wait_idle()
        result = {"window": "%d x %d" % (width, height)}
        # CPU while waiting: no animation and no clock (a fresh puzzle's clock
        # starts with the first move).
        c0, w0 = g.cpu_seconds(), time.monotonic()
        time.sleep(10)
        result["cpu_idle_percent"] = round(100 * (g.cpu_seconds() - c0) / (time.monotonic() - w0), 2)
        result["slide_in"] = animation(g, ["n"], 15)
        result["instructions_zoom"] = animation(g, ["i"], 20, settle_keys=["Escape"])
        time.sleep(1)
        result["cross_fade"] = animation(g, ["space"], 15)
        # The space started the clock: CPU while it runs.
        g.wait_idle(quiet_ms=300)
        c0, w0 = g.cpu_seconds(), time.monotonic()
        time.sleep(10)
        result["cpu_clock_running_percent"] = round(100 * (g.cpu_seconds() - c0) / (time.monotonic() - w0), 2)
        result["cpu_cross_fade"] = animation_cpu(g, ["space"], 15)
        result["cpu_instructions_zoom"] = animation_cpu(g, ["i"], 20, settle_keys=["Escape"])
        g.quit()
        result["cpu_solved_glow"] = solved_screen_cpu(binary, width, height)
        return result
    finally:
        shutil.rmtree(home, ignore_errors=True)


def window_shown(pid):
    r = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", "^Tessora$"],
                       capture_output=True, text=True)
    return r.returncode == 0 and bool(r.stdout.strip())


def puzzle_values(text):
    return dict(key_list(text))


def puzzle_text(values, order):
    return key_list_data([(k, values[k]) for k in order])


def put_board_two_units_off(home):
    """Puts the board of the stored game two units above its piece, in the
    piece's hue and horizontal slide, so that two Down keys solve it. False
    when no game is stored."""
    def two_units_off(stored):
        game = dict(stored)
        board_pairs = key_list(game[b"board_data"])
        board, piece = dict(board_pairs), puzzle_values(game[b"piece_data"])
        piece_v = int(piece.get(b"slY") or b"0")
        board[b"slX"] = piece.get(b"slX", b"")
        board[b"hu"] = piece.get(b"hu", b"")
        board[b"slY"] = str(piece_v - 2).encode() if piece_v != 2 else b""
        game[b"board_data"] = puzzle_text(board, [pk for pk, _ in board_pairs])
        return [(gk, game[gk]) for gk, _ in stored]
    return change_stored_game(home, two_units_off)


def until_quit_done(g):
    """Ctrl+Q, then the seconds to the window leaving the screen and to the
    process's end (None when it did not end within 30 s)."""
    t0 = time.monotonic()
    subprocess.run(["xdotool", "key", "ctrl+q"], capture_output=True)
    gone = None
    deadline = t0 + 30
    while g.proc.poll() is None and time.monotonic() < deadline:
        if gone is None and not window_shown(g.proc.pid):
            gone = time.monotonic() - t0
        time.sleep(0.002)
    end = time.monotonic() - t0
    if g.proc.poll() is None:
        g.proc.terminate()
        g.proc.wait(timeout=20)
        return None
    # A process that ended before its window was seen gone took the window
    # with it.
    return (gone if gone is not None else end), end


def quit_times(binary, runs):
    """The quit half a second after a new puzzle (its pictures may still be
    on their way to the disk), 1.5 s after the level list first opened (its
    thumbnails drawn and stored), and 3.5 s after a solve (the solve saved,
    the solved frame pulsing, the level list coming)."""
    def after_new_puzzle(home):
        g = Game(binary, home)
        g.wait_window()
        time.sleep(1.5)
        g.key("n")
        time.sleep(0.5)
        return g

    def after_first_level_list(home):
        g = second_start(binary, home)
        time.sleep(1.5)
        g.key("l")
        time.sleep(1.5)
        return g

    def after_solve(home):
        g = second_start(binary, home, between=put_board_two_units_off)
        if g is None:
            return None
        time.sleep(1.5)
        g.key("Down", "Down")
        time.sleep(3.5)
        return g

    result = {"runs": runs}
    for name, scenario in (("after_new_puzzle", after_new_puzzle), ("after_first_level_list", after_first_level_list),
                           ("after_solve", after_solve)):
        window_gone, process_gone = [], []
        for _ in range(runs):
            home = tempfile.mkdtemp(prefix="tessora-figures-")
            try:
                g = scenario(home)
                times = until_quit_done(g) if g is not None else None
                if times is not None:
                    window_gone.append(times[0])
                    process_gone.append(times[1])
            finally:
                shutil.rmtree(home, ignore_errors=True)
        result[name] = {"window_gone_median_s": statistics.median(window_gone) if window_gone else None,
                        "process_gone_median_s": statistics.median(process_gone) if process_gone else None,
                        "window_gone_s": window_gone, "process_gone_s": process_gone}
    return result


def peak_memory(scenarios):
    if not os.path.exists(scenarios):
        return None
    fd, out = tempfile.mkstemp(prefix="tessora-rss-")
    os.close(fd)
    try:
        env = dict(os.environ, TESSORA_E2E_PEAK_RSS_FILE=out)
        r = subprocess.run([scenarios, "--gtest_filter=*SolvingTheFirstLevel*"], env=env, capture_output=True,
                           text=True)
        with open(out) as f:
            text = f.read().strip()
        return {"scenario_passed": r.returncode == 0, "peak_rss_mb": round(int(text) / 1024.0, 1) if text else None}
    finally:
        os.unlink(out)


# ---- memory with an oversize picture cache ----

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_header(width, height):
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))


def solid_png(side, rgb=b"\x20\x60\xc0"):
    """A whole side x side picture of one colour, compressed row by row."""
    z = zlib.compressobj(9)
    row = b"\x00" + rgb * side
    data = b"".join(z.compress(row) for _ in range(side)) + z.flush()
    return png_header(side, side) + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b"")


def crafted_pictures(side):
    """Files stored under a width of `side` that the game must not trust:
    headers that declare far more pixels than the name, formats the game does
    not read, and a picture of the right size cut short."""
    whole = solid_png(side)
    return [
        ("png declaring 60000", png_header(60000, 60000) + png_chunk(b"IDAT", zlib.compress(b"\x00" * 4096))
         + png_chunk(b"IEND", b"")),
        ("jpeg declaring 65000", b"\xff\xd8\xff\xc0\x00\x11\x08" + struct.pack(">HH", 65000, 65000)
         + b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9"),
        ("gif declaring 20000", b"GIF89a" + struct.pack("<HH", 20000, 20000) + b"\x80\x00\x00" + b"\x00" * 6
         + b",\x00\x00\x00\x00" + struct.pack("<HH", 20000, 20000) + b"\x00\x02\x02D\x01\x00;"),
        ("svg of 16384", b'<svg xmlns="http://www.w3.org/2000/svg" width="16384" height="16384">'
         b'<rect width="16384" height="16384"/></svg>'),
        ("icon asking 2 GB", struct.pack("<HHHBBBBHHII", 0, 1, 1, 0, 0, 0, 0, 1, 32, 0x7FFFFFF0, 22)),
        ("picture cut short", whole[:len(whole) // 2]),
    ]


def layer_keys():
    """Every key of a board layer a puzzle can use: layer 1 in styles 2 to 5
    and hues 0 to 2, layer 2 the same or in black and white (styles 20 to 50,
    no hue), and the gloss."""
    keys = ["1 %d %d" % (s, h) for s in (2, 3, 4, 5) for h in (0, 1, 2)]
    keys += ["2 %d %d" % (s, h) for s in (2, 3, 4, 5) for h in (0, 1, 2)]
    keys += ["2 %d" % s for s in (20, 30, 40, 50)]
    return keys + ["gloss"]


def make_cache_oversize(home, large=8000, lying=1200):
    """Records every layer key in home's cache index at width `large` (an
    8000 x 8000 picture under its name: a cache made for a far larger screen)
    and at `lying` (one of the crafted files); widths already recorded stay."""
    folder = os.path.join(home, "cache", "org.example.Tessora")
    os.makedirs(folder, exist_ok=True)
    index_path = os.path.join(folder, "cache.db")
    index = []
    if os.path.exists(index_path):
        with open(index_path, "rb") as f:
            data = f.read()
        if data:
            index = key_list(data)
    widths = {k.decode(): [w for w in v.decode().split(",") if w] for k, v in index}
    order = [k.decode() for k, _ in index]
    big = solid_png(large)
    crafted = crafted_pictures(lying)
    for i, key in enumerate(layer_keys()):
        if key not in widths:
            widths[key] = []
            order.append(key)
        for w in (lying, large):
            if str(w) not in widths[key]:
                widths[key].append(str(w))
        widths[key].sort(key=int)
        with open(os.path.join(folder, "%s %d.dat" % (key, large)), "wb") as f:
            f.write(big)
        with open(os.path.join(folder, "%s %d.dat" % (key, lying)), "wb") as f:
            f.write(crafted[i % len(crafted)][1])
    with open(index_path, "wb") as f:
        f.write(key_list_data([(k.encode(), ",".join(widths[k]).encode()) for k in order]))
    return True


@contextlib.contextmanager
def environment(**values):
    """os.environ with these values while the block runs (Game copies it)."""
    old = {k: os.environ.get(k) for k in values}
    os.environ.update(values)
    try:
        yield
    finally:
        for k, v in old.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v


def memory_kb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def start_and_new_puzzle_memory(binary, scale, oversize):
    """Peak resident memory (VmHWM, MB) of a second start in a fresh home until
    it settles, then of a new puzzle, with the cache made oversize before
    that start or as the first start left it."""
    home = tempfile.mkdtemp(prefix="tessora-figures-")
    try:
        with environment(GDK_SCALE=str(scale)):
            g = second_start(binary, home, between=make_cache_oversize if oversize else None)
        if g is None:
            return None
        g.wait_idle()
        time.sleep(1)
        after_start = memory_kb(g.proc.pid, "VmHWM")
        g.key("n")
        time.sleep(1)
        g.wait_idle()
        time.sleep(1)
        peak, rss = memory_kb(g.proc.pid, "VmHWM"), memory_kb(g.proc.pid, "VmRSS")
        g.quit()
        mb = lambda kb: round(kb / 1024.0, 1) if kb is not None else None
        return {"peak_after_start_mb": mb(after_start), "peak_after_new_puzzle_mb": mb(peak),
                "resident_at_end_mb": mb(rss)}
    finally:
        shutil.rmtree(home, ignore_errors=True)


def oversize_cache_memory(binary):
    result = {"goal_peak_mb": 300, "screen": "1920 x 1440", "large_width": 8000, "crafted_width": 1200,
              "crafted": [name for name, _ in crafted_pictures(16)]}
    for scale in (1, 2):
        result["scale_%d" % scale] = {"oversize_cache": start_and_new_puzzle_memory(binary, scale, True),
                                      "cache_as_left": start_and_new_puzzle_memory(binary, scale, False)}
    return result


# ---- The solved screen's glow at multiples 1 and 2 ----
#
# Run on its own (play_figures.sh's second section, on a screen large enough
# for 1200 x 860 points at multiple 2) with --solved-glow-scales; its figures
# join the file's others under "solved_glow_scales".

GLOW_SIZES = [(587, 471), (1200, 860)]


def solved_glow_at_scales(binary, runs):
    """CPU of the process while the solved screen glows (solved_screen_cpu),
    median of `runs` starts, at each size of GLOW_SIZES (points) at
    multiples 1 and 2 (GDK_SCALE)."""
    rows = []
    for scale in (1, 2):
        with environment(GDK_SCALE=str(scale)):
            for width, height in GLOW_SIZES:
                samples = [solved_screen_cpu(binary, width, height) for _ in range(runs)]
                samples = [s for s in samples if s]
                cpu = [s["cpu_percent"] for s in samples]
                rows.append({"scale": scale, "window": "%d x %d" % (width, height),
                             "cpu_percent_median": statistics.median(cpu) if cpu else None,
                             "cpu_percent": cpu, "frames_per_s": [s["frames_per_s"] for s in samples]})
    return {"rows": rows, "goal": "at most 1 % of a core at 1200 x 860, scale 2"}


def add_to_figures(out, key, value):
    """Puts value under key in the figures file out, keeping what else it
    holds (a missing or unreadable file starts empty)."""
    figures = {}
    try:
        with open(out) as f:
            figures = json.load(f)
    except (OSError, ValueError):
        pass
    if not isinstance(figures, dict):
        figures = {}
    figures[key] = value
    with open(out, "w") as f:
        json.dump(figures, f, indent=2)


def solved_glow_main(build, runs, out):
    result = solved_glow_at_scales(os.path.join(build, "bin", "tessora"), runs)
    add_to_figures(out, "solved_glow_scales", result)
    print(json.dumps({"solved_glow_scales": result}, indent=2))


def main():
    build, runs, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if sys.argv[4:] == ["--solved-glow-scales"]:
        solved_glow_main(build, runs, out)
        return
    binary = os.path.join(build, "bin", "tessora")
    result = {"startup": startup(binary, runs),
              "animations": [animations_at(binary, 587, 471), animations_at(binary, 1600, 1200)],
              "memory": peak_memory(os.path.join(build, "bin", "e2e_game_scenarios_test")),
              "memory_oversize_cache": oversize_cache_memory(binary),
              "quit": quit_times(binary, runs),
              "note": "real binary under Xvfb + openbox on a shared 8-core machine; frames are the game's own "
                      "presented frames (TESSORA_FRAME_LOG=1)"}
    with open(out, "w") as f:
        json.dump(result, f, indent=2)
    print(json.dumps(result, indent=2))


if __name__ == "__main__":
    main()
