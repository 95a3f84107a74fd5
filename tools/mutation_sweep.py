#!/usr/bin/env python3
"""One-line change sweep: does a test fail when one constant or condition of
the game changes? Lists the one-line changes of source files, or runs them
one at a time against a scratch copy of the repository.

  git worktree add /tmp/sweep HEAD          (or any copy of the tree)
  cmake -S /tmp/sweep -B /tmp/sweep/build -DTESSORA_BUILD_BENCHMARKS=OFF
  cd /tmp/sweep && tools/mutation_sweep.py list src/play/*.cpp > changes.tsv
  SWEEP_TREE=/tmp/sweep tools/mutation_sweep.py run changes.tsv results.tsv [start]

Each run applies one change to the tree, rebuilds the headless test programs,
runs the labels app, play, browser and controls (stopping at the first
failure) and restores the file. results.tsv gets a line per change: its
number, "killed", "nocompile" or "SURVIVED", the place, the change, the time
and the source line. A survivor a player could see or feel wants a test.
Never run it on a work tree you are editing.
"""
import os, re, subprocess, sys, time

ROOT = os.environ.get("SWEEP_TREE", os.getcwd())
SRC = ROOT
BUILD = os.path.join(ROOT, "build")
TARGETS = ["app_tests", "play_tests", "browser_tests", "controls_tests"]

NUM = re.compile(r"(?<![\w.])(\d+\.\d+|\d+)(?![\w.])")
OPS = [("<=", "<"), (">=", ">"), ("==", "!="), ("!=", "=="), ("&&", "||"), ("||", "&&"),
       ("true", "false"), ("false", "true")]


def strip_strings(line):
    # Blank out string and char literals and trailing comments, keep columns.
    out, i, q = [], 0, None
    while i < len(line):
        c = line[i]
        if q:
            if c == "\\":
                out.append("  "); i += 2; continue
            if c == q:
                q = None
            out.append(" " if c != q else c); i += 1; continue
        if c in "\"'":
            q = c; out.append(c); i += 1; continue
        if line.startswith("//", i):
            out.append(" " * (len(line) - i)); break
        out.append(c); i += 1
    return "".join(out)


def mutants_of(path):
    res = []
    for n, raw in enumerate(open(path), 1):
        s = raw.rstrip("\n")
        t = strip_strings(s)
        st = t.strip()
        if not st or st.startswith("#") or st.startswith("*") or st.startswith("/*"):
            continue
        for m in NUM.finditer(t):
            v = m.group(1)
            if "." in v:
                new = repr(float(v) * 1.1)
            else:
                new = str(int(v) + 1)
            res.append((path, n, m.start(), v, new))
        for m in re.finditer(r"(?<![\w.])0x([0-9A-Fa-f]+)(?![\w.])", t):
            v = int(m.group(1), 16)
            nv = v ^ (0x101010 if v > 0xFFFF else 0x10)
            res.append((path, n, m.start(), m.group(0), "0x%0*X" % (len(m.group(1)), nv)))
        for old, new in OPS:
            for m in re.finditer(re.escape(old), t):
                if old in ("true", "false") and not re.match(r"\b", t[m.start():]):
                    continue
                if old in ("true", "false"):
                    if (m.start() > 0 and (t[m.start() - 1].isalnum() or t[m.start() - 1] == "_")) or \
                       (m.end() < len(t) and (t[m.end()].isalnum() or t[m.end()] == "_")):
                        continue
                res.append((path, n, m.start(), old, new))
        # plain < and > as comparisons (not <<, >>, ->, templates are caught by the compiler)
        for m in re.finditer(r"(?<![<>\-=])([<>])(?![<>=])", t):
            op = m.group(1)
            if op == ">" and m.start() > 0 and t[m.start() - 1] == "-":
                continue
            res.append((path, n, m.start(), op, op + "="))
    return res


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def apply_one(path, line, col, old, new):
    with open(path) as f:
        lines = f.readlines()
    s = lines[line - 1]
    assert s[col:col + len(old)] == old, (path, line, col, old, s)
    lines[line - 1] = s[:col] + new + s[col + len(old):]
    with open(path, "w") as f:
        f.writelines(lines)


def main():
    if sys.argv[1] == "list":
        for p in sys.argv[2:]:
            for m in mutants_of(p):
                print("\t".join(map(str, m)))
        return
    mutants = [l.rstrip("\n").split("\t") for l in open(sys.argv[2]) if l.strip()]
    out = open(sys.argv[3], "a")
    start = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    for i, (rel, line, col, old, new) in enumerate(mutants[start:], start):
        path = os.path.join(SRC, rel)
        orig = open(path).read()
        t0 = time.time()
        try:
            apply_one(path, int(line), int(col), old, new)
            b = run(["cmake", "--build", BUILD, "-j", "4", "--target"] + TARGETS)
            if b.returncode != 0:
                status = "nocompile"
            else:
                r = run(["ctest", "-j", "4", "-L", "^(app|play|browser|controls)$", "--stop-on-failure",
                         "--timeout", "120"], cwd=BUILD)
                status = "killed" if r.returncode != 0 else "SURVIVED"
                if status == "killed":
                    failed = [l.strip() for l in r.stdout.splitlines() if "***Failed" in l or "***Timeout" in l]
                    status += " " + (failed[0].split()[3] if failed else "?")
        finally:
            open(path, "w").write(orig)
        src_line = orig.splitlines()[int(line) - 1].strip()
        out.write("%d\t%s\t%s:%s\t%s -> %s\t%.0fs\t%s\n" % (i, status.split()[0], rel, line, old, new,
                                                          time.time() - t0, src_line[:110]))
        out.flush()
    # leave the build matching the sources
    run(["cmake", "--build", BUILD, "-j", "4", "--target"] + TARGETS)


if __name__ == "__main__":
    main()
