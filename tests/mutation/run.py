#!/usr/bin/env python3
"""Mutation testing of the product code (shell/, dumphex/, packhex/).

Plants one fault at a time in a copy of the tree, rebuilds it and runs the
tests: a mutant that makes a test fail is killed; one that passes them all
survives, and shows either a behaviour no test pins down or a change that
cannot be seen. The faults:

  cmp     a comparison flipped: < and <=, > and >=, == and !=
  lit     an integer literal one up and one down
  del     a line that is one statement (not a declaration) deleted
  ret     return X; made return {}; (and return true; where X is a truth)
  bool    true and false swapped
  logic   && and || swapped

Comments, string and character literals, preprocessor lines and code that
the build leaves out (#ifdef HEXPAIR_COVERAGE) are left alone.

Each of --jobs workers has a copy of the tree and its own Release build in
the work folder (build-mutation), and runs ctest there without the install,
package and man page checks. A mutant whose tests fail is run on the failed
ones again: a failure that does not repeat is reported as flaky, apart. A
mutant that does not compile is killed by the compiler, also apart. The
summary and every survivor go to build-mutation/report.txt, each mutant's
outcome to build-mutation/results.tsv.

    tests/mutation/run.py                       # every mutant, an hour or so
    tests/mutation/run.py --sample 300 --seed 2 # a random sample of them
    tests/mutation/run.py --files 'packhex/*' shell/scanner.h --list

Python 3 standard library only; needs cmake, ctest and g++ (ninja if there).
Not part of CI: it takes long.
"""

import argparse
import fnmatch
import os
import queue
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PRODUCT = ("shell", "dumphex", "packhex")
EXCLUDE = "package|install|lint"  # packaging checks, not product logic

# ---------------------------------------------------------------- mutants


def defined_macros():
    """Macros the compiler defines, and the build's own that are set."""
    out = subprocess.run(["c++", "-dM", "-E", "-x", "c++", os.devnull],
                         capture_output=True, text=True).stdout
    return {line.split()[1] for line in out.splitlines()} | {"HEXPAIR_VERSION"}


def mask(text, macros):
    """The text with comments, string and character literals, preprocessor
    lines and #ifdef regions the build leaves out blanked (newlines kept),
    so that an offset into it is an offset into the source."""
    out = list(text)

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    i, n = 0, len(text)
    line_start = True
    skipping = []  # per open #if: True while its region is left out
    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if line_start and c in " \t":
            i += 1
            continue
        if line_start and c == "#":
            j = i
            while True:  # a directive runs on over backslash-newlines
                j = text.find("\n", j)
                j = n if j < 0 else j
                if j == n or text[j - 1] != "\\":
                    break
                j += 1
            words = text[i + 1:j].split()
            if words and words[0] in ("ifdef", "ifndef"):
                on = (words[1] in macros) == (words[0] == "ifdef")
                skipping.append(not on)
            elif words and words[0] == "if":
                skipping.append(False)  # not evaluated: taken as built
            elif words and words[0] == "else" and skipping:
                skipping[-1] = not skipping[-1]
            elif words and words[0] == "endif" and skipping:
                skipping.pop()
            blank(i, j)
            i = j
            continue
        if any(skipping):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
            continue
        line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.index("*/", i + 2) + 2
        elif c == '"' and i > 0 and text[i - 1] == "R":
            delim = text[i + 1:text.index("(", i)]
            j = text.index(")" + delim + '"', i) + len(delim) + 2
        elif c == '"' or (c == "'" and not text[i - 1].isdigit()):
            j = i + 1
            while text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j += 1
        else:
            i += 1
            continue
        blank(i, j)
        i = j
    return "".join(out)


class Mutant:
    def __init__(self, file, start, end, after, kind, line, column, before):
        self.file, self.start, self.end = file, start, end
        self.after, self.kind = after, kind
        self.line, self.column, self.before = line, column, before

    def apply(self, text):
        return text[:self.start] + self.after + text[self.end:]

    def label(self):
        after = "(deleted)" if self.kind == "del" else self.after
        return f"{self.file}:{self.line}:{self.column}: {self.before} -> {after}"


FLIP = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "==",
        "&&": "||", "||": "&&"}
# Binary operators stand between blanks (clang-format), which tells a
# comparison from a template's brackets and && from an rvalue reference.
OPERATOR = re.compile(r"(?<=\s)(<=|>=|==|!=|<|>|&&|\|\|)(?=\s)")
LITERAL = re.compile(r"(?<![\w.])(0[xX][0-9A-Fa-f]+|\d+)([uUlL]*)(?![\w.'])")
TRUTH = re.compile(r"\b(true|false)\b")
RETURN = re.compile(r"\breturn\b")
# A line that declares something: the compiler needs it, deleting it only
# breaks the build.
DECLARATION = re.compile(
    r"(int|bool|char|auto|const|constexpr|static|unsigned|long|short|void|"
    r"struct|class|enum|using|namespace|template|typedef|inline|extern|"
    r"explicit|return|throw|else|case|default)\b|\[\[|[~}?:.,|&]|"
    r"[A-Za-z_][\w:]*(<.*>)?\s*[&*]*\s+[&*]*[A-Za-z_]\w*\s*([=;{(\[,]|$)|"
    r".*= (delete|default);$")
CONSTANTS = {"{}", "0", "false", "true", "nullptr", "std::nullopt"}
TRUTH_LIKE = re.compile(r"\s(==|!=|<=|>=|<|>|&&|\|\|)\s|^!")
BOOL_FUNCTION = re.compile(r"(\[\[.*\]\]\s*)?((static|inline|constexpr)\s+)*"
                           r"bool\s")


def value_of(text):
    if text[:2] in ("0x", "0X"):
        return int(text, 16)
    return int(text, 8 if text.startswith("0") else 10)


def number(text, value):
    """value written as the literal text is: hex digits in its case and at
    least its width, octal after a 0, or decimal."""
    sign = "-" if value < 0 else ""
    value = abs(value)
    if text[:2] in ("0x", "0X"):
        digits = f"{value:0{len(text) - 2}X}"
        if text[2:] != text[2:].upper():
            digits = digits.lower()
        return sign + text[:2] + digits
    if len(text) > 1 and text.startswith("0"):
        return sign + "0" + f"{value:o}"
    return sign + str(value)


def balanced(s):
    return all(s.count(a) == s.count(b) for a, b in ("()", "[]", "{}"))


def mutants_of(file, text, macros):
    code = mask(text, macros)
    found = []

    def add(start, end, after, kind, before=None):
        before = text[start:end] if before is None else before
        line = text.count("\n", 0, start) + 1
        column = start - text.rfind("\n", 0, start)
        found.append(Mutant(file, start, end, after, kind, line, column,
                            before))

    for m in OPERATOR.finditer(code):
        op = m.group(1)
        add(m.start(), m.end(), FLIP[op], "logic" if op in ("&&", "||") else "cmp")
    for m in LITERAL.finditer(code):
        digits, value = m.group(1), value_of(m.group(1))
        for v in (value + 1, value - 1):
            add(m.start(1), m.end(1), number(digits, v), "lit")
    for m in TRUTH.finditer(code):
        add(m.start(), m.end(), "false" if m.group(1) == "true" else "true",
            "bool")
    for m in RETURN.finditer(code):
        depth, j = 0, m.end()
        while j < len(code) and not (code[j] == ";" and depth == 0):
            depth += code[j] in "([{"
            depth -= code[j] in ")]}"
            j += 1
        value = " ".join(code[m.end():j].split())
        if not value or value in CONSTANTS or j == len(code):
            continue
        before = " ".join(text[m.start():j + 1].split())
        add(m.start(), j + 1, "return {};", "ret", before)
        header = code.rfind("\n", 0, m.start())
        while header > 0 and not re.match(r"[A-Za-z_\[]", code[header + 1:]):
            header = code.rfind("\n", 0, header)
        if TRUTH_LIKE.search(value) or BOOL_FUNCTION.match(code[header + 1:]):
            add(m.start(), j + 1, "return true;", "ret", before)
    lines = code.split("\n")
    offset, previous = 0, ""
    for line in lines:
        s = line.strip()
        if (s.endswith(";") and s.count(";") == 1 and balanced(s)
                and not DECLARATION.match(s)
                and (previous == "" or previous.endswith(
                    ("{", "}", ";", ":", ")", "else", "do")))):
            start = offset + line.index(s[0])
            end = offset + line.rindex(";") + 1
            add(start, end, ";", "del", " ".join(text[start:end].split()))
        if s:
            previous = s
        offset += len(line) + 1
    return found


def product_files(patterns):
    files = sorted(p.relative_to(ROOT).as_posix() for d in PRODUCT
                   for p in (ROOT / d).iterdir()
                   if p.suffix in (".h", ".cpp"))
    if patterns:
        files = [f for f in files if any(fnmatch.fnmatch(f, p) or f == p
                                         for p in patterns)]
    return files


# ---------------------------------------------------------------- workers

NO_LTO = """#!/bin/sh
# The project turns on link-time optimisation itself, and no cache value
# overrides that; appended last, -fno-lto wins, and a relink is quick.
exec "$@" -fno-lto
"""


class Worker:
    def __init__(self, n, work, args):
        self.dir = work / f"w{n}"
        self.src, self.build = self.dir / "src", self.dir / "build"
        self.tmp = self.dir / "tmp"
        self.args = args
        self.originals = {}

    def log(self, name, text):
        (self.dir / name).write_text(text)

    def prepare(self):
        shutil.rmtree(self.dir, ignore_errors=True)
        def ignored(folder, names):  # the build folders at the top, as git
            top = Path(folder) == ROOT
            return [n for n in names if n == "__pycache__" or top and (
                n == ".git" or n.startswith("build") and (ROOT / n).is_dir())]
        shutil.copytree(ROOT, self.src, symlinks=True, ignore=ignored)
        self.tmp.mkdir()
        launcher = self.dir / "no-lto.sh"
        launcher.write_text(NO_LTO)
        launcher.chmod(0o755)
        gen = ["-G", "Ninja"] if shutil.which("ninja") else []
        configure = subprocess.run(
            ["cmake", "-S", self.src, "-B", self.build, *gen,
             "-DCMAKE_BUILD_TYPE=Release", "-DHEXPAIR_TESTS=ON",
             f"-DCMAKE_CXX_COMPILER_LAUNCHER={launcher}"],
            capture_output=True, text=True)
        self.log("configure.log", configure.stdout + configure.stderr)
        if configure.returncode or self.make():
            return f"the build in {self.build} failed"
        if self.test()[0] != "survived":
            return f"the unchanged tests fail in {self.build}: {self.dir}/ctest.log"
        return None

    def make(self):
        r = subprocess.run(["cmake", "--build", self.build, "-j",
                            str(self.args.build_jobs)],
                           capture_output=True, text=True)
        self.log("build.log", r.stdout + r.stderr)
        return r.returncode

    def ctest(self, *extra):
        env = dict(os.environ, TMPDIR=str(self.tmp))
        with open(self.dir / "ctest.out", "w+") as out:
            p = subprocess.Popen(
                ["ctest", "--test-dir", self.build, "-j",
                 str(self.args.ctest_jobs), "--timeout", str(self.args.timeout),
                 "-E", EXCLUDE, "--no-tests=error", *extra],
                stdout=out, stderr=subprocess.STDOUT, env=env,
                start_new_session=True)
            # Waited for but not reaped, so that its id still names its
            # session when what is left of that is ended.
            os.waitid(os.P_PID, p.pid, os.WEXITED | os.WNOWAIT)
            self.sweep(p.pid)
            p.wait()
            out.seek(0)
            return p.returncode, out.read()

    def sweep(self, session):
        """Ends what a run left behind: its session, and any process of the
        programs built here (a terminal test starts them in a session of
        their own), each by its id."""
        try:
            os.killpg(session, signal.SIGKILL)
        except ProcessLookupError:
            pass
        mine = str(self.dir) + "/"
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                fd = os.pidfd_open(int(pid))  # the id cannot be reused now
            except OSError:
                continue
            try:
                if os.readlink(f"/proc/{pid}/exe").startswith(mine):
                    signal.pidfd_send_signal(fd, signal.SIGKILL)
            except OSError:
                pass
            finally:
                os.close(fd)
        for entry in self.tmp.iterdir():
            shutil.rmtree(entry, ignore_errors=True)

    def test(self):
        code, out = self.ctest("--stop-on-failure")
        self.log("ctest.log", out)
        if code == 0:
            return "survived", ""
        failed = re.findall(r"^\s*\d+ - (\S+) \(", out, re.M)
        if "***Timeout" in out:
            return "timeout", " ".join(failed)
        code, out = self.ctest("--rerun-failed")
        return ("killed" if code else "flaky"), " ".join(failed)

    def run(self, m):
        path = self.src / m.file
        original = self.originals.setdefault(m.file, path.read_text())
        path.write_text(m.apply(original))
        try:
            if self.make():
                return "compiler", ""
            return self.test()
        finally:
            path.write_text(original)


# ---------------------------------------------------------------- report

OUTCOMES = ("killed", "compiler", "timeout", "flaky", "survived")


def summary(results, seconds, total):
    count = {o: sum(1 for _, r, _ in results if r == o) for o in OUTCOMES}
    caught = count["killed"] + count["timeout"]
    scored = caught + count["survived"]
    score = 100.0 * caught / scored if scored else 0.0
    return "\n".join([
        f"mutants run:            {len(results)} of {total}",
        f"killed by the tests:    {count['killed']}",
        f"killed by the compiler: {count['compiler']}",
        f"timeouts:               {count['timeout']}",
        f"flaky (failed once):    {count['flaky']}",
        f"survivors:              {count['survived']}",
        f"score:                  {score:.1f}% "
        f"(killed and timeouts / those and survivors)",
        f"time:                   {seconds / 60:.1f} min"])


def write_report(work, results, seconds, total, sources):
    text = [summary(results, seconds, total), ""]
    for outcome in ("survived", "timeout", "flaky"):
        chosen = sorted((m for m, r, _ in results if r == outcome),
                        key=lambda m: (m.file, m.start))
        if chosen:
            text.append(f"{outcome} ({len(chosen)}):")
        for m in chosen:
            source = sources[m.file].split("\n")[m.line - 1].strip()
            text += [m.label(), f"    {source}"]
        text.append("")
    (work / "report.txt").write_text("\n".join(text))
    with open(work / "results.tsv", "w") as tsv:
        for m, r, tests in sorted(results, key=lambda x: (x[0].file,
                                                          x[0].start)):
            tsv.write(f"{m.file}\t{m.line}\t{m.column}\t{m.kind}\t{m.before}\t"
                      f"{m.after}\t{r}\t{tests}\n")
    return "\n".join(text)


# ---------------------------------------------------------------- main


def main():
    cpus = os.cpu_count() or 4
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--sample", type=int, help="a random sample of N mutants")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--files", nargs="+", metavar="PATTERN",
                    help="product files to mutate (paths or globs)")
    ap.add_argument("--jobs", type=int, default=6, help="workers (copies)")
    ap.add_argument("--build-jobs", type=int, default=max(2, cpus // 6))
    ap.add_argument("--ctest-jobs", type=int, default=8)
    ap.add_argument("--timeout", type=int, default=60, help="per test, s")
    ap.add_argument("--work", type=Path, default=ROOT / "build-mutation")
    ap.add_argument("--list", action="store_true",
                    help="print the mutants and stop")
    args = ap.parse_args()
    # A mutant that writes or takes memory without end must fill neither the
    # disk nor the machine; no build or test needs near as much.
    resource.setrlimit(resource.RLIMIT_FSIZE, (4 << 30, 4 << 30))
    resource.setrlimit(resource.RLIMIT_AS, (8 << 30, 8 << 30))

    macros = defined_macros()
    files = product_files(args.files)
    sources = {f: (ROOT / f).read_text() for f in files}
    mutants = [m for f in files for m in mutants_of(f, sources[f], macros)]
    total = len(mutants)
    if args.sample and args.sample < total:
        mutants = random.Random(args.seed).sample(mutants, args.sample)
    # In file order: a worker's next mutant is then mostly in the file it
    # has just compiled, and one compile restores and mutates it.
    mutants.sort(key=lambda m: (m.file, m.start))
    if args.list:
        for m in mutants:
            print(f"{m.kind:6} {m.label()}")
        kinds = sorted({m.kind for m in mutants})
        print(f"{len(mutants)} of {total} mutants:",
              ", ".join(f"{k} {sum(m.kind == k for m in mutants)}"
                        for k in kinds))
        return 0

    args.work.mkdir(parents=True, exist_ok=True)
    began = time.monotonic()
    workers = [Worker(n, args.work, args) for n in range(args.jobs)]
    print(f"{len(mutants)} of {total} mutants, {args.jobs} workers; "
          f"building in {args.work}", flush=True)
    failures = []
    threads = [threading.Thread(target=lambda w=w: failures.append(
        w.prepare())) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if any(failures):
        print("\n".join(f for f in failures if f), file=sys.stderr)
        return 2

    todo = queue.Queue()
    for m in mutants:
        todo.put(m)
    results, lock = [], threading.Lock()

    def work(w):
        while True:
            try:
                m = todo.get_nowait()
            except queue.Empty:
                return
            t = time.monotonic()
            outcome, tests = w.run(m)
            with lock:
                results.append((m, outcome, tests))
                print(f"[{len(results)}/{len(mutants)}] {outcome:8} "
                      f"{m.label()} ({time.monotonic() - t:.1f} s)",
                      flush=True)

    threads = [threading.Thread(target=work, args=(w,), daemon=True)
               for w in workers]
    for t in threads:
        t.start()
    try:
        for t in threads:
            while t.is_alive():
                t.join(1)
    except KeyboardInterrupt:
        print("interrupted: the report holds the mutants run so far")
        with lock:
            results = list(results)
    report = write_report(args.work, results, time.monotonic() - began,
                          total, sources)
    print("\n" + report.split("\n\n")[0])
    print(f"report: {args.work / 'report.txt'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
