#!/usr/bin/env python3
"""Runs two pmx builds on the shipped models and compares what they write.

    python3 tests/compare_model_outputs.py REFERENCE_PMX CANDIDATE_PMX

Every model of examples/ and tests/data/ (a folder holding a .pcs file) is
copied into a scratch folder once per build and run there; a model without
an output file gets one that writes the flow heads and pressures of the
domain at every step (VTK collection and Tecplot). Every file the run writes
or changes, the exit code and the console output (without the line that
reports the elapsed time) must be byte-identical between the two builds.
Use it when a change must keep the results: build the reference from the
commit before the change, the candidate from the change itself.
"""

import filecmp
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent

DOMAIN_OUTPUT = """#OUTPUT
 $NOD_VALUES
  PRESSURE1
  HEAD
 $DAT_TYPE
  PVD
#OUTPUT
 $NOD_VALUES
  PRESSURE1
  HEAD
#STOP
"""


def models():
    for top in (ROOT / "examples", ROOT / "tests" / "data"):
        for pcs in sorted(top.rglob("*.pcs")):
            yield pcs.parent, pcs.stem


def run(pmx, folder, base, scratch):
    work = scratch / folder.relative_to(ROOT)
    shutil.copytree(folder, work)
    out = work / (base + ".out")
    if not out.exists():
        out.write_text(DOMAIN_OUTPUT)
    before = {p: p.read_bytes() for p in work.rglob("*") if p.is_file()}
    done = subprocess.run([str(pmx), base], cwd=work, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=300)
    console = [line for line in done.stdout.splitlines()
               if not line.startswith(b"Simulation time:")]
    written = {p.relative_to(work) for p in work.rglob("*")
               if p.is_file() and before.get(p) != p.read_bytes()}
    return work, done.returncode, console, done.stderr, written


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    reference, candidate = (pathlib.Path(a).resolve() for a in sys.argv[1:])
    failures = 0
    with tempfile.TemporaryDirectory() as scratch_name:
        scratch = pathlib.Path(scratch_name)
        for folder, base in models():
            ref = run(reference, folder, base, scratch / "reference")
            new = run(candidate, folder, base, scratch / "candidate")
            name = f"{folder.relative_to(ROOT)}/{base}"
            differences = []
            if ref[1] != new[1]:
                differences.append(f"exit code {ref[1]} != {new[1]}")
            if ref[2] != new[2]:
                differences.append("standard output differs")
            if ref[3] != new[3]:
                differences.append("standard error differs")
            if ref[4] != new[4]:
                differences.append(f"written files differ: {sorted(map(str, ref[4] ^ new[4]))}")
            for path in sorted(ref[4] & new[4]):
                if not filecmp.cmp(ref[0] / path, new[0] / path, shallow=False):
                    differences.append(f"{path} differs")
            status = "differs: " + "; ".join(differences) if differences else "same"
            print(f"{name}: {len(ref[4])} files written, {status}")
            failures += bool(differences)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
