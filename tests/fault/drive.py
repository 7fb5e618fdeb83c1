#!/usr/bin/env python3
"""Fails the calls of the system under each program one at a time and checks
where every run ends.

    drive.py <build dir> <source dir> [--full] [--jobs N] [--programs 47014,...]
             [--scenarios clean,...] [--families open,...] [--table]

For every program and scenario, a clean run of the program linked with the
fault injector (build/fault/) counts the calls of each family and the distinct
call stacks that make them; then the scenario is run again once for every N
chosen, with the Nth call of the family failing. Without --full the Ns are the
first call of every distinct call stack and a few spread over the rest; with
--full every call is failed. Each run must end in a documented state (see
check_run); --table prints the outcomes as the README's table.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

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
        self.totals, self.sites, self.site_lines = {}, {f: [] for f in FAMILIES}, []
        with open(counts) as f:
            for line in f:
                parts = line.split()
                if parts[0] == "total":
                    self.totals[parts[1]] = int(parts[2])
                else:
                    self.sites[parts[1]].append(int(parts[2]))
                    self.site_lines.append(parts)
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("source")
    parser.add_argument("--full", action="store_true")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--programs", default=",".join(KITS))
    parser.add_argument("--scenarios", default=",".join(SCENARIOS))
    parser.add_argument("--families", default=",".join(FAMILIES))
    parser.add_argument("--table", action="store_true")
    parser.add_argument("--kill", type=int, default=0, help="kill each program at this many moments instead")
    a = parser.parse_args()
    build, source = os.path.abspath(a.build), os.path.abspath(a.source)
    root = tempfile.mkdtemp(prefix="rv-fault-")
    failures = 0
    table = []
    try:
        if a.kill:
            failures = interrupted(build, source, a.programs.split(","), a.kill, a.jobs, root)
            print("%d killed runs left a broken state" % failures if failures else "every killed run left a whole state")
            return 1 if failures else 0
        for program in a.programs.split(","):
            for name in a.scenarios.split(","):
                sc = scenarios(program)[name]
                sroot = os.path.join(root, program + "-" + name)
                os.makedirs(sroot)
                baseline = Baseline(build, source, program, sc, sroot)
                runs = [(f, n) for f in a.families.split(",") for n in baseline.chosen(f, a.full)]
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
                for family in a.families.split(","):
                    outcomes = per_family.get(family, {})
                    failed = sum(outcomes.values())
                    summary = ", ".join("%s %d" % (k, v) for k, v in sorted(outcomes.items()))
                    table.append((program, name, family, failed, baseline.totals.get(family, 0), outcomes))
                    if not a.table:
                        print("%s %-9s %-7s %4d of %4d calls failed: %s" % (program, name, family, failed,
                                                                         baseline.totals.get(family, 0), summary))
                shutil.rmtree(sroot)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if a.table:
        # The three programs together, per scenario and family.
        kinds = ["as clean", "internal error 4", "internal error 5", "internal error 6"]
        rows = {}
        for program, name, family, failed, total, outcomes in table:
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
    print("%d runs did not end as documented" % failures if failures else "every run ended as documented")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
