#!/usr/bin/env python3
"""Whole-model mutation: the paths between the readers.

Each run copies one seed model (a folder of examples/ or tests/data/),
changes one of its files (a number becomes a value at the edge of its range,
a line is dropped, doubled or cut, a byte changes) and runs pmx on it under a
time limit. A run must end with exit code 0 or 1 and no sanitizer report;
anything else (a signal, another exit code, a report, a run that does not
end) is a finding: the changed model is kept in the findings folder with the
program's output.

    fuzz/mutate_models.py PMX [--runs N] [--seconds S] [--jobs J] [--seed K]
                          [--findings DIR]

PMX is the program to run, best the sanitizer build (build-test/pmx).
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The seed models: folder, base name.
SEEDS = [
    ("examples/groundwater_strip", "strip"),
    ("examples/tracer_plume", "plume"),
    ("tests/data/box", "m"),
    ("tests/data/conditions/square", "m"),
    ("tests/data/flow_steps/groundwater_line", "m"),
    ("tests/data/flow_steps/groundwater_source", "m"),
    ("tests/data/flow_steps/groundwater_transient", "m"),
    ("tests/data/flow_steps/liquid_line", "m"),
    ("tests/data/flow_steps/unconfined_strip", "m"),
]
EDGE_VALUES = ["0", "-0", "-1", "1e-300", "-1e-300", "1e308", "-1e308", "nan", "inf", "-inf",
               "2147483647", "2147483648", "-2147483648", "9223372036854775807",
               "99999999", "1e400", "0x10", "1,5", ""]
NUMBER = re.compile(r"(?<![A-Za-z_$#])[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?")
REPORTS = ("runtime error:", "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer")


def mutate(text, rng):
    """One change of the text; returns the new text and what was done."""
    lines = text.split("\n")
    kind = rng.choice(["number", "number", "number", "drop", "double", "cut", "byte", "swap"])
    if kind == "number":
        spots = [(i, m) for i, line in enumerate(lines) for m in NUMBER.finditer(line)]
        if spots:
            i, m = rng.choice(spots)
            value = rng.choice(EDGE_VALUES)
            lines[i] = lines[i][:m.start()] + value + lines[i][m.end():]
            return "\n".join(lines), f"line {i + 1}: {m.group(0)} -> {value!r}"
        kind = "drop"
    if kind == "drop" and len(lines) > 1:
        i = rng.randrange(len(lines))
        del lines[i]
        return "\n".join(lines), f"line {i + 1} dropped"
    if kind == "double":
        i = rng.randrange(len(lines))
        lines.insert(i, lines[i])
        return "\n".join(lines), f"line {i + 1} doubled"
    if kind == "swap" and len(lines) > 2:
        i = rng.randrange(len(lines) - 1)
        lines[i], lines[i + 1] = lines[i + 1], lines[i]
        return "\n".join(lines), f"lines {i + 1} and {i + 2} swapped"
    if kind == "cut" and text:
        at = rng.randrange(len(text))
        return text[:at], f"cut at byte {at}"
    if not text:
        return "#", "a lone mark"
    at = rng.randrange(len(text))
    byte = rng.choice("#$;-+.0123456789eE \t\r\n\x00\xff")
    return text[:at] + byte + text[at + 1:], f"byte {at} -> {byte!r}"


def run_one(pmx, index, seed, seconds, findings):
    rng = random.Random(seed * 1000003 + index)
    folder, base = rng.choice(SEEDS)
    work = tempfile.mkdtemp(prefix="pmx_mutate_")
    try:
        for name in os.listdir(os.path.join(ROOT, folder)):
            path = os.path.join(ROOT, folder, name)
            if os.path.isfile(path) and name != "README.md":
                shutil.copy(path, work)
        files = sorted(n for n in os.listdir(work) if n.startswith(base + ".") or "." in n)
        target = rng.choice(files)
        with open(os.path.join(work, target), "r", encoding="latin-1") as f:
            text = f.read()
        changed, what = mutate(text, rng)
        with open(os.path.join(work, target), "w", encoding="latin-1") as f:
            f.write(changed)
        try:
            r = subprocess.run([pmx, base], cwd=work, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               timeout=seconds)
            output = r.stdout.decode("latin-1")
            code = r.returncode
        except subprocess.TimeoutExpired as e:
            output = (e.stdout or b"").decode("latin-1")
            code = "timeout"
        except OSError as e:
            # The program could not be started (rebuilt meanwhile): no run.
            return f"not run ({e.strerror})", False, f"{folder}/{target}: {what}"
        reported = any(report in output for report in REPORTS)
        fault = code not in (0, 1) or reported
        if fault:
            keep = os.path.join(findings, f"run{index}")
            shutil.copytree(work, keep, ignore=shutil.ignore_patterns("*.vtu", "*.tec", "*.pvd"))
            with open(os.path.join(keep, "FINDING.txt"), "w") as f:
                f.write(f"{folder} {target}: {what}\nexit: {code}\n\n{output[-20000:]}")
        return code, fault, f"{folder}/{target}: {what}"
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("pmx")
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--seconds", type=float, default=60.0, help="time limit of one run")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--findings", default=os.path.join(tempfile.gettempdir(), "pmx_mutate_findings"))
    args = parser.parse_args()
    os.makedirs(args.findings, exist_ok=True)
    start = time.time()
    counts = {}
    faults = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        runs = [pool.submit(run_one, os.path.abspath(args.pmx), i, args.seed, args.seconds,
                            args.findings) for i in range(args.runs)]
        for run in concurrent.futures.as_completed(runs):
            code, fault, what = run.result()
            counts[code] = counts.get(code, 0) + 1
            if fault:
                faults.append(f"{code}: {what}")
    print(f"{args.runs} mutated models in {time.time() - start:.0f} s; exit codes: " +
          ", ".join(f"{k}: {v}" for k, v in sorted(counts.items(), key=str)))
    for fault in faults:
        print("finding:", fault)
    print(f"{len(faults)} findings" + (f" (models in {args.findings})" if faults else ""))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
