#!/usr/bin/env python3
"""Fails the calls of the system under each program one at a time and checks
where every run ends.

    drive.py <build dir> <source dir> [--full] [--jobs N] [--programs 47014,...,oske-check]
             [--scenarios clean,...] [--families open,...] [--nth N,...] [--keep] [--table]
    drive.py <build dir> <source dir> --kill N [--programs 47014,...]
    drive.py <build dir> <source dir> --setup DIR [--scenarios clean,...]

For every program and scenario, a clean run of the program linked with the
fault injector (build/fault/, build/fault-checker/) counts the calls of each
family and the distinct call stacks that make them; then the scenario is run
again once for every N chosen, with the Nth call of the family failing.
Without --full the Ns are the first call of every distinct call stack and a
few spread over the rest; with --full every call is failed; --nth fails only
the calls given, and --keep keeps each run's folder with a script that makes
the same run again. Each run of a program must end in a documented state (see
check_run), each run of the return checker as its clean run did or as a
stop that says what failed (see check_checker_run); --table prints the
outcomes as the README's tables.
"""

import argparse
import concurrent.futures
import ctypes
import errno
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

KITS = {"47013": "person", "47014": "contract", "47015": "grade"}
FAMILIES = ["open", "read", "write", "close", "replace", "memory"]
SCENARIOS = ["clean", "control", "faulty", "structure", "database"]
TEMP_PREFIX = ".inf-"
SPREAD = 6  # calls failed, besides the first of each call stack, per family

EXISTING_CONTROL = """; kept by the submitter
[Institution]
OSKEID=old

[Contact]
Name=A. Officer
Telephone=0123 456789
Email=officer@example.ac.uk

[Control]
Transaction=Amend
NumberOfRecords=999

[Extra]
Note=left as it is
"""


class Scenario:
    def __init__(self, name, data, args, control=False, database=False):
        self.name, self.data, self.args = name, data, args
        self.control, self.database = control, database


def scenarios(program):
    data = program + "data.csv"
    return {
        "clean": Scenario("clean", "valid.csv", ["valid.csv", "-x"]),
        "control": Scenario("control", data, [data, "-c"], control=True),
        "faulty": Scenario("faulty", data, [data]),
        "structure": Scenario("structure", "broken.csv", ["broken.csv"]),
        "database": Scenario("database", data, [data, "-f7", "-oexport.txt"], database=True),
    }


def reference_set(build, source, program, into):
    kit = KITS[program]
    for f in os.listdir(os.path.join(source, "examples", kit)):
        path = os.path.join(source, "examples", kit, f)
        if f.endswith("msg.txt") or f == "expected" or "data" in f:
            continue
        shutil.copy(path, into)
    shutil.copy(os.path.join(build, "examples", kit, program + ".bin"), into)
    shutil.copy(os.path.join(source, "examples", kit, program + "data.csv"), into)
    with open(os.path.join(source, "examples", kit, program + "data.csv"), "rb") as f:
        lines = f.read().splitlines(keepends=True)
    # An empty line after the third record stops the run.
    with open(os.path.join(into, "broken.csv"), "wb") as f:
        f.write(b"".join(lines[:3] + [b"\n"] + lines[3:]))
    subprocess.run([os.path.join(build, "generate_records"), "--kit", kit, "--format", "csv", "--records", "60",
                    "--seed", "17", "--out", os.path.join(into, "valid.csv")], check=True, stderr=subprocess.DEVNULL)


def snapshot(directory):
    files = {}
    for f in sorted(os.listdir(directory)):
        path = os.path.join(directory, f)
        if os.path.isfile(path):
            with open(path, "rb") as fh:
                files[f] = fh.read()
    return files


TIMING = re.compile(rb"^(SecondsElapsed|SecondsPerRecord)=.*$", re.M)


def masked(name, content):
    return TIMING.sub(rb"\1=<n>", content) if name.upper().endswith(".INF") else content


def run_program(build, program, directory, args, env_extra, timeout=30):
    env = dict(os.environ)
    env.pop("RV_FAULT_FAMILY", None)
    env.update(env_extra)
    env["PATH"] = os.path.join(build, "fault") + os.pathsep + env.get("PATH", "")
    try:
        p = subprocess.run([program] + args, cwd=directory, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
        return p.returncode, p.stdout, p.stderr
    except subprocess.TimeoutExpired as e:
        return "hang", e.stdout or b"", e.stderr or b""


def read_counts(path, families):
    """What a counting run of the injector wrote: the calls of each family, the first call number of
    each call stack in it, and the lines that name those stacks."""
    totals, sites, site_lines = {}, {f: [] for f in families}, []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if parts[0] == "total":
                totals[parts[1]] = int(parts[2])
            else:
                sites[parts[1]].append(int(parts[2]))
                site_lines.append(parts)
    return totals, sites, site_lines


class Baseline:
    """The scenario's clean run: what every injected run is held against."""

    def __init__(self, build, source, program, scenario, root):
        self.program, self.scenario = program, scenario
        self.template = os.path.join(root, "template")
        os.makedirs(self.template)
        reference_set(build, source, program, self.template)
        if scenario.control:
            # A first run names the control file; the scenario starts from an existing one.
            probe = os.path.join(root, "probe")
            shutil.copytree(self.template, probe)
            run_program(build, program, probe, scenario.args, {})
            names = [f for f in os.listdir(probe) if f.endswith(".ctl")]
            self.control_name = names[0]
            with open(os.path.join(self.template, self.control_name), "w") as f:
                f.write(EXISTING_CONTROL)
            shutil.rmtree(probe)
        self.before = snapshot(self.template)
        work = os.path.join(root, "baseline")
        shutil.copytree(self.template, work)
        counts = os.path.join(root, "counts")
        self.status, self.stdout, self.stderr = run_program(build, program, work, scenario.args, {"RV_FAULT_COUNT": counts})
        self.after = {k: masked(k, v) for k, v in snapshot(work).items()}
        self.totals, self.sites, self.site_lines = read_counts(counts, FAMILIES)
        shutil.rmtree(work)

    def chosen(self, family, full):
        total = self.totals.get(family, 0)
        if full:
            return list(range(1, total + 1))
        picks = set(self.sites[family])
        if total:
            picks.update(1 + (total - 1) * i // max(SPREAD - 1, 1) for i in range(SPREAD))
        return sorted(picks)


def inf_whole(content):
    """True when every line of an INF or control file is a section or a key and the file ends as written."""
    if not content:
        return True
    if not content.endswith(b"\n\n"):
        return False
    for line in content.split(b"\n"):
        if line and not line.startswith(b"[") and b"=" not in line:
            return False
    return True


OPEN_MESSAGE = re.compile(rb"Can't open: (\S+)")


def classify_target(name, program, scenario):
    """What kind of file a failed call struck; a temporary file counts as the file it replaces."""
    base = os.path.basename(name)
    if name in ("<stdout>", "<stderr>", "<stdin>", "<all>"):
        if scenario.database and name == "<stderr>":
            return "report"
        return "console"
    if base.startswith(TEMP_PREFIX):
        base = base[len(TEMP_PREFIX):]
    if ".INF" in base.upper():
        return "inf"
    if ".ctl" in base:
        return "control"
    if base == program + ".err" or base == "export.txt" or base.startswith("00000007."):
        return "report"
    if base == scenario.data:
        return "data"
    if base == "-":
        return "memory"
    return "reference"


def concerned_file(target):
    """The name of the file a failed call struck: a temporary file's is that of the file it replaces."""
    base = os.path.basename(target)
    if base.startswith(TEMP_PREFIX):
        base = base[len(TEMP_PREFIX):].rsplit("-", 1)[0]
    return base


def expected_stop(kind, family, database):
    """The internal error, and a text of its message, that a failure of this kind may end with."""
    if family == "memory":
        return 6, None
    if database:
        return 4, None
    return {"report": (5, None), "inf": (5, "Can't write: "), "control": (5, "Can't update: "),
            "data": (4, "Can't open: " if family == "open" else "Can't read: "),
            "reference": (4, "Can't open: " if family == "open" else "Can't read: ")}.get(kind, (None, None))


def check_run(baseline, status, stdout, stderr, log, after):
    """The problems of one injected run (empty when it ended as documented) and its outcome's kind."""
    sc = baseline.scenario
    problems = []
    if status == "hang":
        return ["hang"], "hang"
    if status < 0:
        return ["killed by signal %d" % -status], "crash"
    if b"Sanitizer" in stderr or b"runtime error:" in stderr:
        return ["sanitizer report"], "crash"
    documented = {0, 1, 2, 3, 4, 5, 6} if sc.database else {0, 1, 255}
    # Until the switches are read the run is in normal mode, in database mode too.
    early = sc.database and status == 255 and stderr.startswith(b"- Internal Error: #")
    if status not in documented and not early:
        problems.append("exit status %d not documented" % status)
    if not log:
        return problems, "not reached"
    fam, call, err, target = log.split()[:4]
    kind = classify_target(target, baseline.program, sc)
    # The data and reference files stay as they were.
    for name, content in baseline.before.items():
        if name.endswith(".ctl"):
            continue
        if after.get(name) != content:
            problems.append("input %s changed" % name)
    # The outcome: as the clean run, or an internal error.
    finished = status == baseline.status
    if not sc.database and status == 255:
        finished = False
    if sc.database and status in (2, 3, 4, 5, 6):
        finished = False
    code = None
    if not finished:
        if sc.database and not early:
            code = status
        else:
            m = re.search(rb"- Internal Error: #(\d)", stderr)
            code = int(m.group(1)) if m else None
    outcome = "as clean" if finished else ("internal error %s" % code if code else "status %s" % status)
    masked_after = {k: masked(k, v) for k, v in after.items()}
    if finished:
        for name, content in baseline.after.items():
            if name.startswith(TEMP_PREFIX):
                continue
            if masked_after.get(name) != content:
                problems.append("finished, but %s differs from a clean run's" % name)
        if fam in ("write", "close") and kind == "report":
            problems.append("finished after a report write failed")
    else:
        if fam in ("write", "close") and kind == "report" and b"Complete." in stdout:
            problems.append("said Complete. after a report write failed")
        if code is None:
            problems.append("neither finished nor an internal error")
    # What the failed call makes of the stop: the internal error of the file it struck, named.
    if kind == "console" and not finished:
        problems.append("a console line lost stopped the run")
    if not finished and code is not None:
        want, text = expected_stop(kind, fam, sc.database)
        if fam == "close" and kind in ("data", "reference"):
            want, text = None, None  # a failed close of an input loses nothing
        if want is not None and code != want:
            problems.append("ended with internal error %d, not %d" % (code, want))
        if text and want == code:
            named = concerned_file(target)
            m = OPEN_MESSAGE.search(stderr) if text.startswith("Can't open") else None
            if m:
                ok = os.path.basename(m.group(1).decode()) == named  # the lists are named without their directory
            else:
                ok = (text + named + "\n").encode() in stderr
            if not ok:
                problems.append("no \"%s%s\" line" % (text, named))
    # The INF and control files are whole: as before the run, or complete and new.
    for name in set(baseline.after) | set(after):
        content = after.get(name, b"")
        if name.upper().endswith(".INF") and not inf_whole(content):
            problems.append("%s cut" % name)
    if sc.control:
        old = baseline.before[baseline.control_name]
        new = baseline.after.get(baseline.control_name)
        now = masked_after.get(baseline.control_name)
        if now not in (old, new):
            problems.append("control file half updated")
        if now == old and finished:
            problems.append("control file not updated, yet the run finished")
        if now == old and b"    NumberOfRecords=" in stdout:
            problems.append("control file listed as updated, but not")
    return problems, outcome


def injected_run(build, baseline, root, family, n):
    work = tempfile.mkdtemp(dir=root)
    shutil.rmtree(work)
    shutil.copytree(baseline.template, work)
    log = work + ".log"
    status, stdout, stderr = run_program(build, baseline.program, work, baseline.scenario.args,
                                         {"RV_FAULT_FAMILY": family, "RV_FAULT_NTH": str(n), "RV_FAULT_LOG": log})
    line = ""
    if os.path.exists(log):
        with open(log) as f:
            line = f.readline().strip()
        os.remove(log)
    after = snapshot(work)
    problems, outcome = check_run(baseline, status, stdout, stderr, line, after)
    left = [f for f in after if f.startswith(TEMP_PREFIX)]
    if left:
        # A temporary file left behind must go with the next run.
        run_program(build, baseline.program, work, baseline.scenario.args, {})
        if [f for f in os.listdir(work) if f.startswith(TEMP_PREFIX)]:
            problems.append("temporary file %s left behind" % left[0])
    shutil.rmtree(work)
    return family, n, line, status, problems, outcome, stderr


OLD_INF = b"[Main]\nNumberOfRecords=5\nVersion=2.26\n\n[Args]\nnArgs=1\n\n"


def inf_keys(content):
    keys, section = {}, None
    for line in content.split(b"\n"):
        if line.startswith(b"[") and b"]" in line:
            section = line[1:line.index(b"]")]
        elif b"=" in line:
            name, value = line.split(b"=", 1)
            keys[(section, name)] = value
    return keys


def kill_moments(baseline, wanted):
    """Moments (calls of any family, from 1) to kill the run at: before and after every file
    replacement, before every temporary file of the control file is made, and spread over the rest."""
    total = baseline.totals["any"]
    picks = set()
    for parts in baseline.site_lines:
        call, first_any, target = parts[5], int(parts[4]), parts[6]
        if call == "rename":
            picks.update((first_any, first_any + 1))
        if call == "mkstemp" and ".ctl" in target:
            picks.add(first_any)
    picks = sorted(p for p in picks if p <= total)[:wanted]
    rest = sorted(set(range(1, total + 1)) - set(picks))
    need = min(wanted - len(picks), len(rest))
    return sorted(picks + [rest[i * len(rest) // need] for i in range(need)])


def killed_run(build, baseline, root, n):
    work = tempfile.mkdtemp(dir=root)
    shutil.rmtree(work)
    shutil.copytree(baseline.template, work)
    inf = baseline.program + ".INF"
    with open(os.path.join(work, inf), "wb") as f:
        f.write(OLD_INF)
    status, _, _ = run_program(build, baseline.program, work, baseline.scenario.args,
                               {"RV_FAULT_FAMILY": "any", "RV_FAULT_NTH": str(n), "RV_FAULT_ACTION": "kill"})
    problems = []
    if status != -9:
        problems.append("not killed (status %s)" % status)
    after = snapshot(work)
    # The INF file: gone (it is deleted at start), the old one, or whole with the clean run's values.
    content = after.get(inf)
    if content is not None and content != OLD_INF:
        clean = inf_keys(baseline.after[inf])
        if not inf_whole(content):
            problems.append("INF file cut")
        for key, value in inf_keys(masked(inf, content)).items():
            if clean.get(key) != value:
                problems.append("INF key %s=%s is no clean run's" % (key[1].decode(), value.decode()))
    control = baseline.control_name
    if after.get(control) not in (baseline.before[control], baseline.after[control]):
        problems.append("control file neither old nor new")
    # A control file updated before the kill is updated once more.
    expected = dict(baseline.after)
    if after.get(control) == baseline.after[control]:
        expected[control] = baseline.updated_twice
    # The next run in that directory works as a clean run and leaves no temporary file.
    status, _, _ = run_program(build, baseline.program, work, baseline.scenario.args, {})
    again = {k: masked(k, v) for k, v in snapshot(work).items()}
    if status != baseline.status:
        problems.append("next run ended with status %s" % status)
    for name, content in expected.items():
        if again.get(name) != content:
            problems.append("next run left %s unlike a clean run's" % name)
    left = [f for f in again if f.startswith(TEMP_PREFIX)]
    if left:
        problems.append("temporary file %s left after the next run" % left[0])
    shutil.rmtree(work)
    return n, problems


def interrupted(build, source, programs, wanted, jobs, root):
    failures = 0
    for program in programs:
        sroot = os.path.join(root, program + "-killed")
        os.makedirs(sroot)
        baseline = Baseline(build, source, program, scenarios(program)["control"], sroot)
        twice = os.path.join(sroot, "twice")
        shutil.copytree(baseline.template, twice)
        with open(os.path.join(twice, baseline.control_name), "wb") as f:
            f.write(baseline.after[baseline.control_name])
        run_program(build, program, twice, baseline.scenario.args, {})
        baseline.updated_twice = snapshot(twice)[baseline.control_name]
        moments = kill_moments(baseline, wanted)
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            results = list(pool.map(lambda n: killed_run(build, baseline, sroot, n), moments))
        bad = [(n, p) for n, p in results if p]
        for n, p in bad:
            print("FAIL %s killed at call %d of %d: %s" % (program, n, baseline.totals["any"], "; ".join(p)))
        print("%s killed at %d moments of %d calls: %d left a broken state" % (program, len(moments),
                                                                             baseline.totals["any"], len(bad)))
        failures += len(bad)
        shutil.rmtree(sroot)
    return failures


# ---- The return checker ----
#
# oske-check is run with --jobs 1 over a return folder and a reference folder,
# its children being the plain programs (build/fault-checker/ holds the
# checker linked with the injector beside links to them). Every run must end
# as the clean run did, or with exit status 2 and a message that names what
# failed; the return and reference files never change, and each output is
# either the clean run's, byte for byte, or the old file it was to replace.

CHECKER = "oske-check"
CHECKER_FAMILIES = FAMILIES + ["folder", "link", "process", "status"]
CHECKER_SCENARIOS = ["clean", "faulty", "temporary", "stdout", "copies", "refused", "repairs"]
OLD_REPORT = {"check.json": b"an old report, kept until a new one is whole\n",
              "check.html": b"<!-- an old page, kept until a new one is whole -->\n",
              "check.csv": b"an old spreadsheet,kept until a new one is whole\r\n"}
WRITTEN = {"check.json": b"JSON written to ", "check.html": b"Page written to ", "check.csv": b"CSV written to "}
# The folder of the repaired copies, beside the reports.
FIXED = "fixed"
RUN_FOLDER = re.compile(rb"oske-check-\d{8}-\d{6}-\d+")
MARKER = "oske-check.run"
# A folder that a killed run left: its marker says running, and nobody holds its lock.
LEFTOVER = "oske-check-20000101-000000-1"
LEFTOVER_MARKER = b"oske-check run folder\nstate=running\nprocess=1\n"


class CheckerScenario:
    """kit data: "valid" (generated valid records) or "examples" (the shipped files, with faults);
    reports: --json and --html files over old ones, the runs kept beside the page; otherwise
    the runs go to a temporary folder removed at the end."""

    def __init__(self, name, data, reports, extra=(), poll="ended", always=None, leftover=False, refused=None,
                 fix=False):
        self.name, self.data, self.reports, self.extra = name, data, reports, list(extra)
        self.poll, self.always, self.leftover, self.refused, self.fix = poll, always, leftover, refused, fix

    def args(self):
        # The valid records are those of an English return.
        country = ["--country", "england"] if self.data == "valid" else []
        args = ["--jobs", "1", "--refs", "refs"] + country + self.extra + ["ret"]
        if self.reports:
            args += ["--json", "out/check.json", "--html", "out/check.html", "--csv", "out/check.csv"]
        if self.fix:
            args += ["--fix", "out/" + FIXED]
        return args

    def console_on_stderr(self):
        return "-" in self.extra

    def clean_status(self):
        return 2 if self.refused else 0 if self.data == "valid" else 1

    def env(self, work):
        # Sixteen frames tell the checker's call stacks apart in a build without inlining too.
        env = {"RV_FAULT_POLL": self.poll, "RV_FAULT_DEPTH": "16", "TMPDIR": os.path.join(work, "tmp")}
        if self.always:
            env["RV_FAULT_ALWAYS"] = self.always
        return env


def checker_scenarios():
    return {
        # Valid records: exit status 0, outputs over old ones, the runs kept beside the page.
        "clean": CheckerScenario("clean", "valid", True),
        # Faults in every file; the children are looked for while the files are still looked at.
        "faulty": CheckerScenario("faulty", "examples", True, poll="running"),
        # Only the console; the run folder is temporary and removed, as is one a killed run left.
        "temporary": CheckerScenario("temporary", "examples", False, leftover=True),
        # The JSON on the standard output, the table on the standard error stream.
        "stdout": CheckerScenario("stdout", "examples", False, extra=["--json", "-"]),
        # A file system without links: every reference file is copied into the run folders.
        "copies": CheckerScenario("copies", "examples", True, always="link"),
        # The JSON asked for over a data file of the return: refused, whatever fails, and nothing
        # made in the return either (the runs would go beside the JSON).
        "refused": CheckerScenario("refused", "examples", False, extra=["--json", "ret/47014data.csv"],
                                   refused=b"oske-check: --json ret/47014data.csv is refused: it is the data file "),
        # Repaired copies of the examples (leading zeros, the agency's names), checked with them.
        "repairs": CheckerScenario("repairs", "examples", True, fix=True),
    }


def ready_return(records):
    """Makes generated records one English institution's return that is ready: one INSTID, the
    contracts' STAFFIDs those of the staff persons, the fields English rules want X set so."""
    for program, lines in records.items():
        for fields in lines:
            fields[1] = b"0001"
    for fields in records["47013"]:
        if fields[6] in (b"13", b"14"):
            fields[6] = b"10"
        fields[7] = fields[8] = fields[17] = b"X"
    for person, contract in zip(records["47013"], records["47014"]):
        contract[3] = person[2]
        contract[9] = b"X"


def checker_template(build, source, sc, into):
    records = {}
    refs, ret = os.path.join(into, "refs"), os.path.join(into, "ret")
    for d in (refs, ret, os.path.join(into, "tmp")):
        os.makedirs(d)
    for program, kit in KITS.items():
        for f in os.listdir(os.path.join(source, "examples", kit)):
            if "data" in f or f.endswith("msg.txt") or f == "expected":
                continue
            shutil.copy(os.path.join(source, "examples", kit, f), refs)
        shutil.copy(os.path.join(build, "examples", kit, program + ".bin"), refs)
        if sc.data == "examples":
            shutil.copy(os.path.join(source, "examples", kit, program + "data.csv"), ret)
        else:
            generated = subprocess.run([os.path.join(build, "generate_records"), "--kit", kit, "--format", "csv",
                                        "--records", "30", "--seed", "1"], check=True, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL).stdout
            records[program] = [line.split(b",") for line in generated.splitlines()]
    if sc.data == "valid":
        ready_return(records)
        for program, lines in records.items():
            with open(os.path.join(ret, program + "data.csv"), "wb") as f:
                f.write(b"".join(b",".join(fields) + b"\n" for fields in lines))
    if sc.reports:
        os.makedirs(os.path.join(into, "out"))
        for name, content in OLD_REPORT.items():
            with open(os.path.join(into, "out", name), "wb") as f:
                f.write(content)
    if sc.leftover:
        left = os.path.join(into, "tmp", LEFTOVER)
        os.makedirs(os.path.join(left, "ret", "47014data.csv"))
        with open(os.path.join(left, MARKER), "wb") as f:
            f.write(LEFTOVER_MARKER)
        with open(os.path.join(left, "ret", "47014data.csv", "47014.INF"), "wb") as f:
            f.write(b"[Main]\n")
        os.symlink(os.path.join(into, "refs", "jacscode.csv"), os.path.join(left, "ret", "47014data.csv", "jacscode.csv"))


def tree(directory):
    """Every entry under the folder: a file's bytes and rights, a link's target, a folder's rights."""
    entries = {}
    for top, dirs, files in os.walk(directory):
        for name in dirs + files:
            path = os.path.join(top, name)
            rel = os.path.relpath(path, directory)
            st = os.lstat(path)
            if os.path.islink(path):
                entries[rel] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                entries[rel] = ("folder", st.st_mode & 0o7777)
            else:
                with open(path, "rb") as fh:
                    entries[rel] = ("file", st.st_mode & 0o7777, fh.read())
    return entries


def become_subreaper():
    """Programs that the checker leaves behind come to this process when it ends, to be counted."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(36, 1, 0, 0, 0) != 0:  # PR_SET_CHILD_SUBREAPER
        raise OSError(ctypes.get_errno(), "cannot become a subreaper")
    global SUBREAPER
    SUBREAPER = True


SUBREAPER = False


def reap_left(group, timeout):
    """How many programs the checker started and never waited for: each, running or ended, is this
    process's once the checker has ended. Any left running past the timeout are killed."""
    if not SUBREAPER:
        return 0
    count, deadline = 0, time.monotonic() + timeout
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return count
        if pid:
            count += 1
        elif time.monotonic() > deadline:
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass
        else:
            time.sleep(0.005)


def run_checker(build, work, sc, env_extra, binary=None, timeout=60):
    """Status, standard output and error stream of one run, and the programs it left behind."""
    env = dict(os.environ)
    for k in list(env):
        if k.startswith("RV_FAULT_"):
            del env[k]
    env.update(sc.env(work))
    env.update(env_extra)
    program = binary or os.path.join(build, "fault-checker", CHECKER)
    p = subprocess.Popen([program] + sc.args(), cwd=work, env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    try:
        stdout, stderr = p.communicate(timeout=timeout)
        status = p.returncode
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        stdout, stderr = p.communicate()
        status = "hang"
    return status, stdout, stderr, reap_left(p.pid, timeout)


CHECKED_AT = re.compile(rb"(Checked |<td class=\"when\">)\d{4}-\d\d-\d\d \d\d:\d\d")


def masked_bytes(work, content):
    """Output with the run's own folder and its name, and the page's time of the check, taken out:
    the rest is compared byte for byte."""
    content = CHECKED_AT.sub(rb"\1<time>", content)
    return RUN_FOLDER.sub(b"oske-check-<run>", content.replace(work.encode(), b"<work>"))


class CheckerRun:
    """What one run of the checker left: status, console, the user's files, the outputs and its folders."""

    def __init__(self, work, status, stdout, stderr, outlived=0):
        self.status, self.outlived = status, outlived
        self.stderr_named = stderr.replace(work.encode(), b"<work>")  # with the run folders' names
        self.stdout, self.stderr = masked_bytes(work, stdout), masked_bytes(work, stderr)
        self.user = {d: tree(os.path.join(work, d)) for d in ("ret", "refs")}
        self.out = tree(os.path.join(work, "out")) if os.path.isdir(os.path.join(work, "out")) else {}
        self.reports = {}
        for name in OLD_REPORT:
            entry = self.out.get(name)
            if entry and entry[0] == "file":
                self.reports[name] = (entry[1], masked_bytes(work, entry[2]))
        self.tmp = sorted(os.listdir(os.path.join(work, "tmp")))
        self.top = sorted(os.listdir(work))
        runs = os.path.join(work, "out", "check-runs")
        self.kept = sorted(os.listdir(runs)) if os.path.isdir(runs) else []
        self.kept_tree, self.kept_marker = {}, None
        if len(self.kept) == 1:
            folder = os.path.join(runs, self.kept[0])
            self.kept_tree = {k: v[0] for k, v in tree(folder).items()}
            marker = os.path.join(folder, MARKER)
            if os.path.isfile(marker):
                with open(marker, "rb") as f:
                    self.kept_marker = f.read().split(b"\n")[1:2]


class CheckerBaseline:
    """The scenario's clean run, under the injector (counting) and without it (the plain build)."""

    def __init__(self, build, source, sc, root):
        self.scenario = sc
        self.program = CHECKER
        self.template = os.path.join(root, "template")
        checker_template(build, source, sc, self.template)
        # Folders named as the injected runs' are: the checker's allocations follow its paths' lengths.
        work = tempfile.mkdtemp(dir=root)
        shutil.rmtree(work)
        shutil.copytree(self.template, work, symlinks=True)
        counts = os.path.join(root, "counts")
        self.run = CheckerRun(work, *run_checker(build, work, sc, {"RV_FAULT_COUNT": counts}))
        self.before = CheckerRun(self.template, 0, b"", b"")
        plain = tempfile.mkdtemp(dir=root)
        shutil.rmtree(plain)
        shutil.copytree(self.template, plain, symlinks=True)
        p = run_checker(build, plain, sc, {}, binary=os.path.join(build, CHECKER))
        self.plain = CheckerRun(plain, *p)
        self.totals, self.sites, self.site_lines = read_counts(counts, CHECKER_FAMILIES)
        shutil.rmtree(work)
        shutil.rmtree(plain)

    def problems(self):
        """Why the clean run cannot stand for the scenario."""
        sc, r, want = self.scenario, self.run, self.scenario.clean_status()
        problems = []
        if r.status != want:
            problems.append("the clean run ended with status %s, not %d" % (r.status, want))
        said = [l for l in r.stderr.split(b"\n") if l.startswith(b"oske-check: ")]
        if sc.refused:
            if len(said) != 1 or not said[0].startswith(sc.refused) or r.stdout:
                problems.append("the clean run did not refuse the output: %s" % r.stderr[:200])
        elif r.stderr and not sc.console_on_stderr():
            problems.append("the clean run wrote on the standard error stream: %s" % r.stderr[:200])
        elif said:
            problems.append("the clean run said it failed: %s" % said[0][:200])
        if r.outlived:
            problems.append("the clean run left a program running")
        for name, a, b in (("status", r.status, self.plain.status), ("console", r.stdout, self.plain.stdout),
                           ("outputs", r.reports, self.plain.reports), ("files", r.user, self.plain.user)):
            if a != b:
                problems.append("the injector changed the clean run's %s" % name)
        if self.scenario.reports and set(r.reports) != set(OLD_REPORT):
            problems.append("the clean run wrote no report")
        if r.tmp or (self.scenario.reports and (len(r.kept) != 1 or r.kept_marker != [b"state=finished"])):
            problems.append("the clean run left its folders unlike a finished run")
        return problems

    def chosen(self, family, full):
        # The checker makes few calls of each family but memory: all of them are failed, as one
        # call stack serves many files (an INF file and a message file are read by the same lines).
        return Baseline.chosen(self, family, full or family != "memory")


def error_texts(family, err):
    """How the checker may name a failure of this kind: the system's words, in lower case."""
    if family == "memory":
        return ["out of memory", "cannot allocate memory"]
    code = getattr(errno, err, None)
    if code is None:
        return []
    text = os.strerror(code)
    if len(text) > 1 and not text[1].isupper():
        text = text[0].lower() + text[1:]
    return [text]


def report_whole(name, content):
    """A report written to its end: the JSON parses, the page ends as pages end."""
    if name.endswith(".json"):
        try:
            json.loads(content)
            return True
        except ValueError:
            return False
    if name.endswith(".csv"):
        return content.startswith(b"\xef\xbb\xbfreturn,file,line,") and content.endswith(b"\r\n")
    return content.startswith(b"<!DOCTYPE html>") and content.rstrip().endswith(b"</html>")


def check_checker_run(baseline, run, log, after_next):
    """The problems of one injected run of the checker (empty when it ended as required) and its outcome."""
    sc, clean, before = baseline.scenario, baseline.run, baseline.before
    left_running = ["%d program(s) it started never waited for" % run.outlived] if run.outlived else []
    if run.status == "hang":
        return ["hang"] + left_running, "hang"
    if run.status < 0:
        return ["killed by signal %d" % -run.status] + left_running, "crash"
    if b"Sanitizer" in run.stderr or b"runtime error:" in run.stderr:
        return ["sanitizer report"] + left_running, "crash"
    problems = left_running
    fam, call, err, target = (log.split() + ["-"] * 4)[:4]
    # The return and the reference files: never changed, whatever failed.
    for d in ("ret", "refs"):
        if run.user[d] != before.user[d]:
            changed = sorted(k for k in set(run.user[d]) | set(before.user[d]) if run.user[d].get(k) != before.user[d].get(k))
            problems.append("%s/%s changed" % (d, changed[0]))
    said = [l for l in run.stderr.split(b"\n") if l]
    messages = [l for l in said if l.startswith(b"oske-check: ")]
    unchecked = [l.strip() for l in run.stdout.split(b"\n") + run.stderr.split(b"\n") if b"not checked: " in l]
    # A folder of the checker's own that it could not remove may stay, when it says so.
    removal = [l for l in messages if l.startswith(b"oske-check: cannot remove ")]
    # Each output: the clean run's, or the old file untouched.
    reports_new = {}
    for name, old in OLD_REPORT.items():
        if not sc.reports:
            continue
        now = run.reports.get(name)
        if now is None:
            problems.append("%s gone" % name)
            continue
        mode, content = now
        if content == old and mode == before.reports[name][0]:
            reports_new[name] = False
        elif content == clean.reports[name][1]:
            reports_new[name] = True
            # A file system that refuses a file its rights keeps rights of its own, the same for every file.
            if mode != clean.reports[name][0] and call != "fchmod":
                problems.append("%s written with rights %o, not %o" % (name, mode, clean.reports[name][0]))
        elif report_whole(name, content) and content != old:
            reports_new[name] = "other"
        else:
            problems.append("%s neither old nor whole" % name)
        word = WRITTEN[name]
        listed = any(l.startswith(word) and l.endswith(name.encode()) for l in run.stdout.split(b"\n"))
        if listed and reports_new.get(name) is False:
            problems.append("%s listed as written, but it is the old file" % name)
        if not listed and reports_new.get(name) and run.status != 2:
            problems.append("%s written, but not listed" % name)
    stray = [k for k in run.out if os.sep not in k and k not in OLD_REPORT and k not in ("check-runs", FIXED)]
    if stray:
        problems.append("%s left beside the reports" % stray[0])
    # A repaired copy is there whole, as the clean run wrote it, or not at all; nothing else is left with them.
    for k, entry in run.out.items():
        if not k.startswith(FIXED + os.sep):
            continue
        if k not in clean.out:
            problems.append("%s left among the repaired copies" % k)
        elif entry[2:] != clean.out[k][2:] or (entry[:2] != clean.out[k][:2] and call != "fchmod"):
            problems.append("the repaired copy %s is unlike the clean run's" % k)
    stray = [k for k in run.top if k not in before.top]
    if stray:
        problems.append("%s left in the folder it was started in" % stray[0])
    # The outcome.
    copies = {k for k in run.out if k.startswith(FIXED + os.sep)}
    as_clean = (run.status == clean.status and run.stdout == clean.stdout and
                all(v is True for v in reports_new.values()) and len(reports_new) == len(clean.reports) and
                copies == {k for k in clean.out if k.startswith(FIXED + os.sep)})
    refusal = sc.refused and sc.refused[:sc.refused.index(b"refused: ") + 9]
    if as_clean and run.stderr == clean.stderr:
        outcome = "as clean"
    elif as_clean and refusal and len(said) == 1 and said[0].startswith(refusal):
        outcome = "as clean"  # refused still, for what the failure made of the file
    elif as_clean and run.status == 2 and target == "<stderr>" and not said:
        outcome = "as clean, its message lost"  # with the stream that was to carry it
    elif as_clean and removal and [l for l in said if l not in removal] == [l for l in clean.stderr.split(b"\n") if l]:
        outcome = "as clean, a folder left and said"
    elif run.status == 2 and (messages or unchecked):
        outcome = "stopped, said" if messages else "stopped, not checked"
        # The failure named: the system's words for it, or the stream that took no more.
        texts = error_texts(fam, err)
        if target in ("<stdout>", "<stderr>"):
            texts.append("standard output" if target == "<stdout>" else "standard error")
        if texts and not [t for t in texts if any(t.encode() in l for l in messages + unchecked)]:
            problems.append("the stop does not name the failure (%s)" % " or ".join(texts))
        if any(v == "other" for v in reports_new.values()) and not unchecked:
            problems.append("a report other than the clean run's, with no file listed as not checked")
        if not log:
            problems.append("stopped, though no call failed")
    else:
        outcome = "other"
        why = []
        if run.status != clean.status:
            why.append("status %s, not %s" % (run.status, clean.status))
        if run.stdout != clean.stdout:
            why.append("console unlike the clean run's")
        if run.stderr != clean.stderr:
            why.append("said: %s" % (said[-1][:160].decode(errors="replace") if said else "-"))
        for name, new in sorted(reports_new.items()):
            if new is not True:
                why.append("%s %s" % (name, "old" if new is False else "unlike the clean run's"))
        problems.append("neither as clean nor stopped with status 2 and a message (%s)" % "; ".join(why))
    if not log and outcome != "as clean":
        problems.append("no call failed, yet the run ended unlike the clean run")
    # The folders in the temporary folder, this run's and one a killed run left: removed, or left and
    # said, or left to the next run, which removes them.
    named = [l for l in run.stderr_named.split(b"\n") if l.startswith(b"oske-check: cannot remove ")]
    for n in run.tmp:
        if n.startswith("oske-check-") and n in after_next and not any(n.encode() in l for l in named):
            problems.append("%s left in the temporary folder, unsaid, and the next run kept it" %
                            ("the folder a killed run left" if n == LEFTOVER else "its run folder"))
    if sc.reports and outcome.startswith("as clean"):
        if len(run.kept) != 1:
            problems.append("%d run folders kept" % len(run.kept))
        elif run.kept_marker != [b"state=finished"]:
            problems.append("the run folder kept is not marked finished: the next run takes it for a killed run's")
        elif run.kept_tree != clean.kept_tree and not removal:
            diff = sorted(set(run.kept_tree) ^ set(clean.kept_tree))
            problems.append("the run folder kept differs from a clean run's (%s)" % (diff[0] if diff else "kinds"))
    return problems, outcome


def checker_injected(build, baseline, root, family, n, keep=False):
    sc = baseline.scenario
    work = tempfile.mkdtemp(dir=root)
    shutil.rmtree(work)
    shutil.copytree(baseline.template, work, symlinks=True)
    log = work + ".log"
    status, stdout, stderr, outlived = run_checker(build, work, sc, {"RV_FAULT_FAMILY": family, "RV_FAULT_NTH": str(n),
                                                                     "RV_FAULT_LOG": log})
    line = ""
    if os.path.exists(log):
        with open(log) as f:
            line = f.readline().strip()
        os.remove(log)
    run = CheckerRun(work, status, stdout, stderr, outlived)
    after_next = []
    if [t for t in run.tmp if t.startswith("oske-check-")]:
        # A folder left in the temporary folder must go with the next run.
        run_checker(build, work, sc, {})
        after_next = os.listdir(os.path.join(work, "tmp"))
    problems, outcome = check_checker_run(baseline, run, line, after_next)
    if keep:
        with open(os.path.join(work, "run.txt"), "w") as f:
            f.write("%s\nstatus %s\n%s\n--- standard output\n%s--- standard error\n%s" %
                    (checker_command(build, sc, family, n), status, line, stdout.decode(errors="replace"),
                     stderr.decode(errors="replace")))
        # The same run again, from the same start in the same folder: `sh <folder>.sh [gdb --args]`.
        with open(work + ".sh", "w") as f:
            f.write("#!/bin/sh\nrm -rf '%s' && cp -a '%s' '%s' && cd '%s' && exec env %s \"$@\" %s\n" %
                    (work, baseline.template, work, work, checker_command(build, sc, family, n).replace("$PWD", work)
                     .rsplit(" " + os.path.join(build, "fault-checker"), 1)[0],
                     os.path.join(build, "fault-checker", CHECKER) + " " + " ".join(sc.args())))
        print("      kept: %s (again: sh %s.sh)" % (work, work))
    else:
        shutil.rmtree(work)
    return family, n, line, status, problems, outcome, stderr


def checker_command(build, sc, family, n):
    env = " ".join("%s=%s" % kv for kv in sorted(sc.env("$PWD").items()))
    return "%s RV_FAULT_FAMILY=%s RV_FAULT_NTH=%s %s %s" % (env, family, n, os.path.join(build, "fault-checker", CHECKER),
                                                           " ".join(sc.args()))


def drive_checker(build, source, names, families, full, jobs, root, table, nth=None, keep=False):
    failures = 0
    for name in names:
        sc = checker_scenarios()[name]
        sroot = os.path.join(root, CHECKER + "-" + name)
        os.makedirs(sroot)
        # Processes rather than threads: each run does much file work of its own in Python, and each
        # worker takes in the programs that the checker it ran left behind.
        with concurrent.futures.ProcessPoolExecutor(max_workers=jobs, initializer=become_subreaper) as pool:
            baseline = pool.submit(CheckerBaseline, build, source, sc, sroot).result()
            bad = baseline.problems()
            runs = [] if bad else [(f, n) for f in families for n in (nth or baseline.chosen(f, full))]
            results = list(pool.map(checker_injected, *zip(*[(build, baseline, sroot, f, n, keep) for f, n in runs]),
                                    chunksize=8)) if runs else []
        for p in bad:
            print("FAIL %s %s baseline: %s" % (CHECKER, name, p))
        if bad:
            failures += len(bad)
            shutil.rmtree(sroot)
            continue
        per_family = {}
        for family, n, line, status, problems, outcome, stderr in results:
            per_family.setdefault(family, {}).setdefault(outcome, 0)
            per_family[family][outcome] += 1
            if problems:
                per_family[family]["not as required"] = per_family[family].get("not as required", 0) + 1
                failures += 1
                print("FAIL %s %s %s #%d [%s] status %s: %s" % (CHECKER, name, family, n, line, status,
                                                               "; ".join(problems)))
                for t in stderr.decode(errors="replace").strip().splitlines()[-2:]:
                    print("      stderr: " + t)
                print("      again: python3 %s %s %s --programs %s --scenarios %s --families %s --nth %d --keep" %
                      (sys.argv[0], build, source, CHECKER, name, family, n))
        for family in families:
            outcomes = per_family.get(family, {})
            total = baseline.totals.get(family, 0)
            failed = sum(v for k, v in outcomes.items() if k != "not as required")
            table.append((CHECKER, name, family, failed, total, outcomes))
        if not keep:
            shutil.rmtree(sroot)
    return failures


def print_checker_table(table):
    # A refusal whose one message could not be written counts with the clean runs.
    columns = [("as clean", "as clean, its message lost"), ("as clean, a folder left and said",), ("stopped, said",),
               ("stopped, not checked",)]
    print("| scenario | family | calls failed (of) | as a clean run | as clean, a folder left (said) |"
          " status 2, said | status 2, a file not checked | other | not as required |")
    print("|---|---|---|---|---|---|---|---|---|")
    for program, name, family, failed, total, outcomes in table:
        if program != CHECKER:
            continue
        counts = [sum(outcomes.get(k, 0) for k in kinds) for kinds in columns]
        print("| %s | %s | %d (%d) | %s | %d | %d |" % (name, family, failed, total, " | ".join(map(str, counts)),
                                                       failed - sum(counts), outcomes.get("not as required", 0)))


def setup_checker(build, source, names, into):
    """Makes each scenario's folders for a run by hand, and says how to run it."""
    for name in names:
        sc = checker_scenarios()[name]
        folder = os.path.join(into, name)
        checker_template(build, source, sc, folder)
        print("%s: cd %s && %s" % (name, folder, checker_command(build, sc, "<family>", "<n>")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("source")
    parser.add_argument("--full", action="store_true")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--programs", default=",".join(list(KITS) + [CHECKER]))
    parser.add_argument("--scenarios", help="default: every scenario of each program")
    parser.add_argument("--families", help="default: every family each program is wrapped for")
    parser.add_argument("--table", action="store_true")
    parser.add_argument("--kill", type=int, default=0, help="kill each program at this many moments instead")
    parser.add_argument("--nth", help="fail only these calls of each family (1,5,...): one run again, as it went")
    parser.add_argument("--keep", action="store_true", help="keep the checker's run folders, as each run left it")
    parser.add_argument("--setup", metavar="DIR", help="make the checker's scenario folders in DIR for a run by hand")
    a = parser.parse_args()
    build, source = os.path.abspath(a.build), os.path.abspath(a.source)
    programs = a.programs.split(",")
    for p in programs:
        if p not in KITS and p != CHECKER:
            parser.error("no program %s" % p)

    def chosen(given, known):
        if given is None:
            return known
        names = given.split(",")
        for n in names:
            if n not in SCENARIOS + CHECKER_SCENARIOS + CHECKER_FAMILIES:
                parser.error("no scenario or family %s" % n)
        return [n for n in names if n in known]

    if a.setup:
        setup_checker(build, source, chosen(a.scenarios, CHECKER_SCENARIOS), os.path.abspath(a.setup))
        return 0
    nth = [int(n) for n in a.nth.split(",")] if a.nth else None
    root = tempfile.mkdtemp(prefix="rv-fault-")
    failures = 0
    table = []
    try:
        if a.kill:
            # A killed checker leaves only its own run folder, which the next run removes (tests/checker).
            failures = interrupted(build, source, [p for p in programs if p in KITS], a.kill, a.jobs, root)
            print("%d killed runs left a broken state" % failures if failures else "every killed run left a whole state")
            return 1 if failures else 0
        for program in programs:
            if program == CHECKER:
                continue
            for name in chosen(a.scenarios, SCENARIOS):
                sc = scenarios(program)[name]
                sroot = os.path.join(root, program + "-" + name)
                os.makedirs(sroot)
                baseline = Baseline(build, source, program, sc, sroot)
                families = chosen(a.families, FAMILIES)
                runs = [(f, n) for f in families for n in (nth or baseline.chosen(f, a.full))]
                with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
                    results = list(pool.map(lambda fn: injected_run(build, baseline, sroot, *fn), runs))
                per_family = {}
                for family, n, line, status, problems, outcome, stderr in results:
                    per_family.setdefault(family, {}).setdefault(outcome, 0)
                    per_family[family][outcome] += 1
                    if problems:
                        failures += 1
                        print("FAIL %s %s %s #%d [%s] status %s: %s" % (program, name, family, n, line, status,
                                                                       "; ".join(problems)))
                        tail = stderr.decode(errors="replace").strip().splitlines()[-2:]
                        for t in tail:
                            print("      stderr: " + t)
                for family in families:
                    outcomes = per_family.get(family, {})
                    table.append((program, name, family, sum(outcomes.values()), baseline.totals.get(family, 0),
                                  outcomes))
                shutil.rmtree(sroot)
        if CHECKER in programs:
            failures += drive_checker(build, source, chosen(a.scenarios, CHECKER_SCENARIOS),
                                      chosen(a.families, CHECKER_FAMILIES), a.full, a.jobs, root, table, nth, a.keep)
    finally:
        if a.keep:
            print("kept: " + root)
        else:
            shutil.rmtree(root, ignore_errors=True)
    if not a.table:
        for program, name, family, failed, total, outcomes in table:
            summary = ", ".join("%s %d" % (k, v) for k, v in sorted(outcomes.items()) if k != "not as required")
            if outcomes.get("not as required"):
                summary += "; %d not as required" % outcomes["not as required"]
            print("%s %-9s %-7s %4d of %4d calls failed: %s" % (program, name, family, failed, total, summary))
    elif any(row[0] in KITS for row in table):
        # The three programs together, per scenario and family.
        kinds = ["as clean", "internal error 4", "internal error 5", "internal error 6"]
        rows = {}
        for program, name, family, failed, total, outcomes in table:
            if program not in KITS:
                continue
            row = rows.setdefault((name, family), {"failed": 0, "total": 0})
            row["failed"] += failed
            row["total"] += total
            for k, v in outcomes.items():
                row[k] = row.get(k, 0) + v
        print("| scenario | family | calls failed (of) | as a clean run | internal error 4 | internal error 5 |"
              " internal error 6 | other |")
        print("|---|---|---|---|---|---|---|---|")
        for (name, family), row in rows.items():
            other = row["failed"] - sum(row.get(k, 0) for k in kinds)
            print("| %s | %s | %d (%d) | %s | %s |" % (name, family, row["failed"], row["total"],
                                                   " | ".join(str(row.get(k, 0)) for k in kinds), other))
    if a.table and CHECKER in programs:
        print()
        print_checker_table(table)
    print("%d runs did not end as documented" % failures if failures else "every run ended as documented")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
