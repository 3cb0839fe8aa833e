#!/usr/bin/env python3
"""Hand-made mutants of the sources, each built and tested in a copy of the tree.

usage: tools/mutate.py [-j N] [--ninja-jobs N] [--list FILE] [--work DIR]
                       [--only ID[,ID...]] [--group TEXT] [--timeout S]

Each mutant in the list (tools/mutants.txt) is one edit of one source file,
one line each:

    FILE[#N] :: ORIGINAL :: REPLACEMENT [:: equivalent: WHY | :: left: WHY]

ORIGINAL is text of FILE, found as written but for white space (a blank
in ORIGINAL stands for any white space, line ends included, so that a
mutant of several lines is written on one); with #N its N-th occurrence,
without it ORIGINAL must occur once.  REPLACEMENT takes its place (an
empty one removes it).  The fourth field is the judgement of a known
survivor.  Blank lines and lines starting with '#' are comments; a line
"== TITLE" starts a group, and its title may carry tags after " | ":
"env NAME=VALUE" runs its tests with that variable set
(GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2 for the kernels a CPU with AVX2
passes by), "cpu FLAG..." marks code that runs only on a CPU with those
/proc/cpuinfo flags (its mutants are "not-run" elsewhere).  A mutant is
named by a hash of its line (m3f09a2).

The tree (the working files that git tracks, as they are now) is copied to
N work directories (default 4) under --work (default build/mutation),
each configured and built once without debug information; later runs
bring the copies up to date and rebuild only what changed.  For a mutant,
a worker edits its copy, lets ninja rebuild what depends on the file, and
runs the test programs that changed or that run a program that changed,
each with a time limit, stopping at the first failure.  Then the file and
the objects built from it are put back as they were.

A mutant is
  killed      a test failed (or ran past its time limit: "timeout"),
  survived    every test passed (the list may say why it is left),
  equivalent  it survived, and the list says why nothing a user sees
              changes: not counted,
  same-code   the test programs and tools built from it are byte for byte those of the
              tree: no behaviour can differ, it is not counted,
  no-build    it does not compile: not counted,
  not-run     the code it changes does not run on this CPU: not counted,
  stale       ORIGINAL is not in FILE (or not once): fix the list.
The kill rate is killed / (killed + survived).  Results go to
WORK/results.tsv, the survivors to WORK/survivors.txt, and the figures
with a table of the survivors and the equivalent mutants, each with its
reason, to WORK/report.md.
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Mutant:
    def __init__(self, group, path, occurrence, original, replacement, line_no,
                 env=None, cpu=(), judged=""):
        key = f"{path}#{occurrence}\0{original}\0{replacement}".encode()
        self.ident = "m" + hashlib.sha1(key).hexdigest()[:6]  # the same while the line is
        self.judged = judged  # "equivalent: why" or "left: why", for a known survivor
        self.group = group
        self.env = env or {}  # for the test programs
        self.cpu = cpu        # CPU flags the mutated code needs to run at all
        self.path = path
        self.occurrence = occurrence
        self.original = original
        self.replacement = replacement
        self.line_no = line_no  # in the list

    def describe(self):
        return f"{self.path}: `{self.original}` -> `{self.replacement}`"


def read_mutants(list_file):
    mutants = []
    group = ""
    env, cpu = {}, ()
    with open(list_file, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("== "):
                group, *tags = [t.strip() for t in line[3:].split(" | ")]
                env, cpu = {}, ()
                for tag in tags:
                    word, _, rest = tag.partition(" ")
                    if word == "env":
                        name, _, value = rest.strip().partition("=")
                        env[name] = value
                    elif word == "cpu":
                        cpu = tuple(rest.split())
                    else:
                        sys.exit(f"{list_file}:{n}: unknown tag {tag!r} (env NAME=VALUE, cpu FLAG...)")
                continue
            if line.endswith(" ::"):
                line += " "  # an empty replacement: the original is removed
            line = line.replace(" ::  :: ", " :: <removed> :: ")
            parts = line.split(" :: ")
            judged = ""
            if len(parts) == 4 and parts[3].startswith(("equivalent: ", "left: ")):
                judged = parts.pop()
            if len(parts) != 3:
                sys.exit(f"{list_file}:{n}: expected FILE :: ORIGINAL :: REPLACEMENT"
                         " [:: equivalent: WHY | :: left: WHY]")
            where, original, replacement = parts
            occurrence = 0
            path = where.strip()
            m = re.fullmatch(r"(.*)#(\d+)", path)
            if m:
                path, occurrence = m.group(1), int(m.group(2))
            replacement = "" if replacement.strip() == "<removed>" else replacement
            mutants.append(Mutant(group, path, occurrence, original.strip(), replacement.strip(),
                                  n, env, cpu, judged.strip()))
    return mutants


def pattern_of(original):
    """ORIGINAL as a pattern: its words as written, any white space between
    them (a line break and indentation included) as one or more blanks."""
    return re.compile(r"\s+".join(re.escape(w) for w in original.split()))


def apply(text, m):
    """The mutated text, or None when the original is not where it should be."""
    found = list(pattern_of(m.original).finditer(text))
    if m.occurrence == 0:
        if len(found) != 1:
            return None
        hit = found[0]
    else:
        if len(found) < m.occurrence:
            return None
        hit = found[m.occurrence - 1]
    return text[:hit.start()] + m.replacement + text[hit.end():]


def tracked_files(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True,
                         capture_output=True).stdout
    return [p for p in out.decode().split("\0") if p]


def sync_tree(root, dest, files):
    """Copies the tracked files to dest where their bytes differ; removes none
    but the files git no longer tracks that an earlier sync copied."""
    manifest = os.path.join(dest, ".mutate-files")
    before = set()
    if os.path.exists(manifest):
        with open(manifest) as f:
            before = set(f.read().split("\0")) - {""}
    for rel in files:
        src = os.path.join(root, rel)
        dst = os.path.join(dest, rel)
        if not os.path.isfile(src) or os.path.islink(src):
            if os.path.islink(src) and not os.path.lexists(dst):
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                os.symlink(os.readlink(src), dst)
            continue
        with open(src, "rb") as f:
            data = f.read()
        if os.path.exists(dst):
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        with open(dst, "wb") as f:
            f.write(data)
        shutil.copymode(src, dst)
    for rel in before - set(files):
        try:
            os.remove(os.path.join(dest, rel))
        except FileNotFoundError:
            pass
    with open(manifest, "w") as f:
        f.write("\0".join(files))


def cpu_flags():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("flags"):
                    return set(line.split(":", 1)[1].split())
    except OSError:
        pass
    return set()


CPU_FLAGS = cpu_flags()


def run(cmd, cwd=None, timeout=None, env=None):
    """(status, output); status None when the time limit ended it."""
    p = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, start_new_session=True)
    try:
        out, _ = p.communicate(timeout=timeout)
        return p.returncode, out.decode(errors="replace")
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out, _ = p.communicate()
        return None, out.decode(errors="replace")


class Worker:
    def __init__(self, base, index, ninja_jobs, timeout):
        self.dir = os.path.join(base, f"w{index}")
        self.src = os.path.join(self.dir, "src")
        self.build = os.path.join(self.dir, "build")
        self.baseline = os.path.join(self.dir, "baseline")
        self.tmp = os.path.join(self.dir, "tmp")
        self.ninja_jobs = ninja_jobs
        self.timeout = timeout
        self.tests = []  # test programs, relative to build
        self.uses = {}   # test program -> programs it runs (relative to build)
        self.env = dict(os.environ, TMPDIR=self.tmp)

    def setup(self, files):
        os.makedirs(self.src, exist_ok=True)
        os.makedirs(self.tmp, exist_ok=True)
        sync_tree(ROOT, self.src, files)
        if not os.path.exists(os.path.join(self.build, "build.ninja")):
            status, out = run(["cmake", "-S", self.src, "-B", self.build, "-G", "Ninja",
                               "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                               "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG",
                               "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"])
            if status != 0:
                raise RuntimeError(f"cmake failed in {self.dir}:\n{out}")
        status, out = self.ninja()
        if status != 0:
            raise RuntimeError(f"the unmutated tree does not build in {self.dir}:\n{out}")
        self.find_tests()
        self.snapshot()
        self.program_hashes = self.hashes()

    def ninja(self):
        return run(["ninja", "-C", self.build, f"-j{self.ninja_jobs}"], env=self.env)

    def objects(self):
        for top, dirs, names in os.walk(self.build):
            if "googletest" in top or "_deps" in top:
                continue
            for n in names:
                if n.endswith(".o") or n.endswith(".obj"):
                    yield os.path.relpath(os.path.join(top, n), self.build)

    def snapshot(self):
        shutil.rmtree(self.baseline, ignore_errors=True)
        for rel in self.objects():
            dst = os.path.join(self.baseline, rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(os.path.join(self.build, rel), dst)

    def find_tests(self):
        """The test programs, and for each the programs it runs (the
        *_PATH definitions its sources are compiled with)."""
        with open(os.path.join(self.build, "build.ninja")) as f:
            ninja = f.read()
        self.tests, self.uses = [], {}
        for m in re.finditer(r"^build (\S+_test)[ :|].*?: CXX_EXECUTABLE_LINKER__", ninja, re.M):
            self.tests.append(m.group(1))
        for test in self.tests:
            target = os.path.basename(test)
            used = set()
            for block in re.finditer(
                    r"^build \S+/CMakeFiles/" + re.escape(target) + r"\.dir/\S+\.o: .*\n((?:  .*\n)*)",
                    ninja, re.M):
                for d in re.finditer(r'-D[A-Z]+_PATH=\\?"([^"\\]+)', block.group(1)):
                    used.add(os.path.relpath(d.group(1), self.build))
            self.uses[test] = used

    def hashes(self):
        """The bytes of every test program and every program they run, hashed."""
        out = {}
        for p in set(self.tests) | {u for used in self.uses.values() for u in used}:
            with open(os.path.join(self.build, p), "rb") as f:
                out[p] = hashlib.sha256(f.read()).hexdigest()
        return out

    def try_mutant(self, m):
        missing = [flag for flag in m.cpu if flag not in CPU_FLAGS]
        if missing:
            return "not-run", "this CPU lacks " + " ".join(missing)
        path = os.path.join(self.src, m.path)
        try:
            with open(path, encoding="utf-8") as f:
                original = f.read()
        except FileNotFoundError:
            return "stale", "no such file"
        mutated = apply(original, m)
        if mutated is None:
            return "stale", f"`{m.original}` not found as asked"
        if mutated == original:
            return "same-code", "the text is unchanged"
        stat = os.stat(path)
        started = time.time_ns()
        with open(path, "w", encoding="utf-8") as f:
            f.write(mutated)
        try:
            status, out = self.ninja()
            if status != 0:
                return "no-build", last_error(out)
            hashes = self.hashes()
            changed = {p for p in hashes if hashes[p] != self.program_hashes[p]}
            if not changed:
                return "same-code", ""
            tests = [t for t in self.tests if t in changed]
            tests += [t for t in self.tests if t not in changed and self.uses[t] & changed]
            if not tests:
                return "survived", "no test program depends on it"
            for t in tests:
                status, out = run([os.path.join(self.build, t), "--gtest_fail_fast",
                                   "--gtest_brief=1"], cwd=self.tmp, timeout=self.timeout,
                                  env=dict(self.env, **m.env))
                if status is None:
                    return "killed", f"{os.path.basename(t)}: timeout"
                if status != 0:
                    return "killed", f"{os.path.basename(t)}: {failed_tests(out)}"
            return "survived", "ran " + " ".join(os.path.basename(t) for t in tests)
        finally:
            self.restore(path, original, stat, started)

    def restore(self, path, original, stat, started):
        """Puts the file back, with its time, and the objects built from the
        mutant back as the tree builds them, with the times ninja recorded
        for them: ninja then compiles nothing again and only links anew the
        libraries and programs, which are removed."""
        with open(path, "w", encoding="utf-8") as f:
            f.write(original)
        os.utime(path, ns=(stat.st_atime_ns, stat.st_mtime_ns))
        for o in self.objects():
            p = os.path.join(self.build, o)
            b = os.path.join(self.baseline, o)
            t = os.stat(p)
            if t.st_mtime_ns >= started and os.path.exists(b):
                shutil.copyfile(b, p)
                os.utime(p, ns=(t.st_atime_ns, t.st_mtime_ns))
        linked = set(self.program_hashes)
        for top, dirs, names in os.walk(self.build):
            linked.update(os.path.relpath(os.path.join(top, n), self.build)
                          for n in names if n.endswith(".a"))
        for rel in linked:
            p = os.path.join(self.build, rel)
            if os.path.exists(p) and os.stat(p).st_mtime_ns >= started:
                os.remove(p)


def last_error(out):
    for line in out.splitlines():
        if "error:" in line:
            return line.strip()[:200]
    return out.strip().splitlines()[-1][:200] if out.strip() else ""


def failed_tests(out):
    names = re.findall(r"^\[  FAILED  \] (\S+)", out, re.M)
    return ",".join(dict.fromkeys(names)) if names else "exit status"


def write_report(path, mutants, results, counts):
    """The figures and every survivor with its reason, as Markdown."""
    killed, survived = counts.get("killed", 0), counts.get("survived", 0)
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    with open(path, "w") as f:
        f.write(f"Commit {commit}, {len(mutants)} mutants: ")
        f.write(", ".join(f"{counts.get(o, 0)} {o}" for o in
                          ("killed", "survived", "equivalent", "same-code", "no-build", "not-run",
                           "stale")))
        if killed + survived:
            f.write(f". Kill rate {killed}/{killed + survived} = "
                    f"{100.0 * killed / (killed + survived):.1f} %.\n")
        for title, outcome in (("Survivors", "survived"), ("Equivalent", "equivalent")):
            rows = [m for m in mutants if results[m.ident][0] == outcome]
            if not rows:
                continue
            f.write(f"\n### {title}\n\n| mutant | file | change | why |\n|---|---|---|---|\n")
            for m in rows:
                why = results[m.ident][1] if outcome == "equivalent" else m.judged or "not judged yet"
                why = why.removeprefix("left: ")
                change = f"`{m.original}` → `{m.replacement}`" if m.replacement else \
                    f"`{m.original}` removed"
                cells = [m.ident, m.path, change, why]
                f.write("| " + " | ".join(c.replace("|", "\\|") for c in cells) + " |\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("-j", "--jobs", type=int, default=4, help="work directories (default 4)")
    ap.add_argument("--ninja-jobs", type=int, default=2, help="ninja -j in each (default 2)")
    ap.add_argument("--list", default=os.path.join(ROOT, "tools", "mutants.txt"),
                    help="the mutants (default tools/mutants.txt)")
    ap.add_argument("--work", default=os.path.join(ROOT, "build", "mutation"),
                    help="the work directories and results (default build/mutation)")
    ap.add_argument("--only", default="", help="mutant names, comma-separated (m3f09a2,m91d4f7)")
    ap.add_argument("--group", default="", help="only the mutants of groups holding this text")
    ap.add_argument("--timeout", type=float, default=90, help="seconds a test program may run")
    args = ap.parse_args()

    mutants = read_mutants(args.list)
    if args.only:
        wanted = set(args.only.split(","))
        mutants = [m for m in mutants if m.ident in wanted]
    if args.group:
        mutants = [m for m in mutants if args.group in m.group]
    files = tracked_files(ROOT)
    workers = [Worker(os.path.abspath(args.work), i, args.ninja_jobs, args.timeout)
               for i in range(min(args.jobs, max(1, len(mutants))))]
    print(f"{len(mutants)} mutants, {len(workers)} work directories under {args.work}",
          flush=True)
    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        for f in [pool.submit(w.setup, files) for w in workers]:
            f.result()

    queue = list(mutants)
    lock = threading.Lock()
    results = {}

    def work(w):
        while True:
            with lock:
                if not queue:
                    return
                m = queue.pop(0)
            t0 = time.time()
            outcome, detail = w.try_mutant(m)
            if outcome == "survived" and m.judged.startswith("equivalent: "):
                outcome, detail = "equivalent", m.judged[len("equivalent: "):]
            elif outcome == "survived" and m.judged:
                detail = m.judged
            elif outcome == "killed" and m.judged:
                detail += f" (the list calls it {m.judged.split(':')[0]}: mend the list)"
            with lock:
                results[m.ident] = (outcome, detail)
                print(f"{m.ident} {outcome:10} {time.time() - t0:5.1f}s  {m.describe()}"
                      + (f"  [{detail}]" if detail else ""), flush=True)

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        for f in [pool.submit(work, w) for w in workers]:
            f.result()

    os.makedirs(args.work, exist_ok=True)
    with open(os.path.join(args.work, "results.tsv"), "w") as f:
        f.write("id\tgroup\toutcome\tdetail\tfile\toriginal\treplacement\n")
        for m in mutants:
            o, d = results[m.ident]
            f.write("\t".join([m.ident, m.group, o, d, m.path, m.original, m.replacement]) + "\n")
    counts = {}
    for o, _ in results.values():
        counts[o] = counts.get(o, 0) + 1
    killed, survived = counts.get("killed", 0), counts.get("survived", 0)
    with open(os.path.join(args.work, "survivors.txt"), "w") as f:
        for m in mutants:
            if results[m.ident][0] in ("survived", "equivalent"):
                f.write(f"{m.ident} {results[m.ident][0]} [{m.group}] list line {m.line_no}: "
                        f"{m.describe()}" + (f"  -- {m.judged}" if m.judged else "") + "\n")
    write_report(os.path.join(args.work, "report.md"), mutants, results, counts)
    print()
    for o in ("killed", "survived", "equivalent", "same-code", "no-build", "not-run", "stale"):
        print(f"{o:10} {counts.get(o, 0)}")
    if killed + survived:
        print(f"kill rate  {killed}/{killed + survived} = {100.0 * killed / (killed + survived):.1f} %"
              " (killed of killed and survived: the equivalent ones left out)")
        unjudged = [m for m in mutants if results[m.ident][0] == "survived" and not m.judged]
        if unjudged:
            print(f"{len(unjudged)} survivors not yet judged (no ':: equivalent:' or ':: left:'):"
                  " a test to add, or a reason to give")
    print(f"results in {os.path.join(args.work, 'results.tsv')}, "
          f"survivors in {os.path.join(args.work, 'survivors.txt')}")
    return 1 if counts.get("stale") else 0


if __name__ == "__main__":
    sys.exit(main())
