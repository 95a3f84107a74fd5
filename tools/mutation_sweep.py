#!/usr/bin/env python3
"""One-line change sweep: does a test fail when one constant or condition of
the game changes? Lists the one-line changes of source files, maps which
headless test runs which line, and runs the changes one at a time against a
scratch copy of the repository.

  git worktree add --detach /tmp/sweep HEAD      (a copy per parallel run)
  cmake -S /tmp/sweep -B /tmp/sweep/build -DTESSORA_BUILD_BENCHMARKS=OFF
  tools/mutation_sweep.py list src/play/*.cpp > changes.tsv

Optional, and much faster: a line map from a clang coverage build, so each
change runs only the tests that execute its line.

  git worktree add --detach /tmp/cov HEAD
  CC=clang CXX=clang++ cmake -S /tmp/cov -B /tmp/cov/build -DCMAKE_BUILD_TYPE=Debug \
      -DTESSORA_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
      -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate
  cmake --build /tmp/cov/build --target app_tests play_tests browser_tests
  tools/mutation_sweep.py coverage /tmp/cov/build coverage.json

  SWEEP_TREE=/tmp/sweep tools/mutation_sweep.py run changes.tsv results.tsv \
      [--coverage coverage.json] [--cap N] [--lane I/N]

Each run applies one change to the tree, rebuilds the headless test programs,
runs the tests (stopping at the first failure) and restores the file. Without
a map it runs the labels app, play and browser. With one, a line no test runs
is reported "uncovered" without a build; otherwise the tests that run the line
(or, for a line the map does not know, such as a constant, the tests that run
its file) are ranked (same folder as the file first, then those running most
of the file) and the first N (--cap, default all) run. A capped run can report
a change as surviving that a later test would catch: run the survivors once
more without --cap before writing a test for them. --lane I/N takes every Nth
change, so N copies of the tree can share a list. results.tsv gets a line per
change (a run that stopped goes on where it was): its number, "killed",
"nocompile", "uncovered" or "SURVIVED", the place, the change, the time, the
number of tests run and the source line. A survivor a player could see or
feel wants a test. Never run it on a work tree you are editing.
"""
import json, os, re, subprocess, sys, time
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

ROOT = os.environ.get("SWEEP_TREE", os.getcwd())
SRC = ROOT
BUILD = os.path.join(ROOT, "build")
TARGETS = ["app_tests", "play_tests", "browser_tests"]
LABELS = "^(app|play|browser)$"
AREAS = ("app", "play", "browser")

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


def source_key(path):
    # "/any/where/src/play/X.cpp" -> "src/play/X.cpp"
    return "src/" + os.path.normpath(path).rsplit("/src/", 1)[1] if "/src/" in path else path


def coverage(build, out_path):
    """Runs every headless test of the game's labels alone and writes which
    lines of src/app, src/play and src/browser each one executed."""
    listing = json.loads(run(["ctest", "--show-only=json-v1", "-L", LABELS], cwd=build).stdout)
    tests = listing["tests"]
    prof = os.path.join(build, "sweep-profiles")
    os.makedirs(prof, exist_ok=True)

    def one(i):
        t = tests[i]
        env, wd = dict(os.environ), build
        for p in t.get("properties", []):
            if p["name"] == "ENVIRONMENT":
                env.update(kv.split("=", 1) for kv in p["value"])
            elif p["name"] == "WORKING_DIRECTORY":
                wd = p["value"]
        env["LLVM_PROFILE_FILE"] = os.path.join(prof, "T%d_%%p.profraw" % i)
        rc = subprocess.run(t["command"], cwd=wd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=600).returncode
        raws = [os.path.join(prof, f) for f in os.listdir(prof) if f.startswith("T%d_" % i)]
        data = os.path.join(prof, "T%d.profdata" % i)
        subprocess.run(["llvm-profdata", "merge", "-sparse", "-o", data] + raws, check=True)
        lcov = subprocess.run(["llvm-cov", "export", "-format=lcov", "-instr-profile", data, t["command"][0]],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        for f in raws + [data]:
            os.remove(f)
        ran, known, cur = defaultdict(list), defaultdict(list), None
        for l in lcov.splitlines():
            if l.startswith("SF:"):
                k = source_key(l[3:])
                cur = k if k.split("/")[1:2] and k.split("/")[1] in AREAS else None
            elif cur and l.startswith("DA:"):
                line, count = map(int, l[3:].split(",")[:2])
                known[cur].append(line)
                if count:
                    ran[cur].append(line)
        return t["name"], {"rc": rc, "exe": os.path.basename(t["command"][0]), "cov": ran, "inst": known}

    with ThreadPoolExecutor(os.cpu_count()) as pool:
        result = dict(pool.map(one, range(len(tests))))
    bad = [n for n, d in result.items() if d["rc"]]
    if bad:
        print("failing before any change (the map is still written):", ", ".join(bad), file=sys.stderr)
    json.dump(result, open(out_path, "w"))


class TestChoice:
    def __init__(self, path, cap):
        self.cap = cap
        self.by_line, self.known, self.exe = defaultdict(set), set(), {}
        self.by_file = defaultdict(lambda: defaultdict(int))
        for name, d in json.load(open(path)).items():
            self.exe[name] = d["exe"]
            for f, lines in d["cov"].items():
                for l in lines:
                    self.by_line[(source_key(f), l)].add(name)
                    self.by_file[source_key(f)][name] += 1
            for f, lines in d["inst"].items():
                self.known.update((source_key(f), l) for l in lines)

    def uncovered(self, rel, line):
        return (rel, line) in self.known and (rel, line) not in self.by_line

    def pick(self, rel, line):
        names = self.by_line.get((rel, line)) or set(self.by_file[rel]) or set(self.exe)
        area = rel.split("/")[1] + "_tests"
        ranked = sorted(names, key=lambda n: (self.exe[n] != area, -self.by_file[rel].get(n, 0), n))
        return ranked[:self.cap] if self.cap else ranked


def apply_one(path, line, col, old, new):
    with open(path) as f:
        lines = f.readlines()
    s = lines[line - 1]
    assert s[col:col + len(old)] == old, (path, line, col, old, s)
    lines[line - 1] = s[:col] + new + s[col + len(old):]
    with open(path, "w") as f:
        f.writelines(lines)


def sweep(changes_path, results_path, opts):
    choice = TestChoice(opts["--coverage"], int(opts.get("--cap", 0))) if "--coverage" in opts else None
    lane, lanes = map(int, opts.get("--lane", "0/1").split("/"))
    changes = [l.rstrip("\n").split("\t") for l in open(changes_path) if l.strip()]
    done = set()
    if os.path.exists(results_path):
        done = {l.split("\t")[0] for l in open(results_path)}
    out = open(results_path, "a")
    for i, (rel, line, col, old, new) in enumerate(changes):
        if i % lanes != lane or str(i) in done:
            continue
        path = os.path.join(SRC, rel)
        orig = open(path).read()
        t0, count = time.time(), 0
        try:
            if choice and choice.uncovered(rel, int(line)):
                status = "uncovered"
            else:
                apply_one(path, int(line), int(col), old, new)
                if choice:
                    names = choice.pick(rel, int(line))
                    targets = sorted({choice.exe[n] for n in names})
                    select = ["-R", "^(" + "|".join(re.escape(n) for n in names) + ")$"]
                    count = len(names)
                else:
                    targets, select, count = TARGETS, ["-L", LABELS], 0
                b = run(["cmake", "--build", BUILD, "-j", "2", "--target"] + targets)
                if b.returncode != 0:
                    status = "nocompile"
                else:
                    r = run(["ctest", "-j", "2", "--stop-on-failure", "--timeout", "60"] + select, cwd=BUILD)
                    status = "killed" if r.returncode != 0 else "SURVIVED"
        finally:
            open(path, "w").write(orig)
        src_line = orig.splitlines()[int(line) - 1].strip()
        out.write("%d\t%s\t%s:%s\t%s -> %s\t%.0fs\t%d\t%s\n" % (i, status, rel, line, old, new,
                                                              time.time() - t0, count, src_line[:140]))
        out.flush()
    # leave the build matching the sources
    run(["cmake", "--build", BUILD, "-j", "2", "--target"] + TARGETS)


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "list":
        for p in args:
            for m in mutants_of(p):
                print("\t".join(map(str, m)))
    elif cmd == "coverage":
        coverage(os.path.abspath(args[0]), args[1])
    elif cmd == "run":
        pos = [a for a in args if not a.startswith("--")]
        opts = dict(a.split("=", 1) if "=" in a else (a, "") for a in args if a.startswith("--"))
        # also accept "--cap N" written apart
        for j, a in enumerate(args):
            if a in ("--cap", "--lane", "--coverage") and j + 1 < len(args):
                opts[a] = args[j + 1]
                if args[j + 1] in pos:
                    pos.remove(args[j + 1])
        sweep(pos[0], pos[1], opts)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
