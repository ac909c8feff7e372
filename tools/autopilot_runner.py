#!/usr/bin/env python3
"""Plays missions with the autopilot, headless, and prints one line per
mission and seed: result, simulated time, kills, health left, shots fired and
accuracy. With --check it fails unless every run was won within the mission's
time (20 simulated minutes where the mission has no clock).

    tools/autopilot_runner.py                      # every built mission, seeds 1-3
    tools/autopilot_runner.py --missions 3,9 --seeds 1 --markdown
    tools/autopilot_runner.py --check --exe build/release/app/marrowfall

Each run is its own process with a fresh profile, so runs never share state
and go in parallel (--jobs). A run is replayed exactly by its seed."""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UNTIMED_LIMIT = 20 * 60

# What CI plays: every mission whose level is built.
DEFAULT_MISSIONS = "1-10"


def parse_list(text):
    """'1-3,7' -> ['1', '2', '3', '7']."""
    out = []
    for part in text.split(","):
        part = part.strip()
        if "-" in part and all(p.isdigit() for p in part.split("-", 1)):
            lo, hi = (int(p) for p in part.split("-", 1))
            out.extend(str(i) for i in range(lo, hi + 1))
        elif part:
            out.append(part)
    return out


def setup_of(mission):
    if not mission.isdigit():
        raise SystemExit(f"autopilot_runner: no mission '{mission}'")
    return f"mission {mission}"


def play(exe, mission, seed, timeout):
    with tempfile.TemporaryDirectory(prefix="mf_autopilot_") as profile:
        os.chmod(profile, 0o700)
        cmd = [exe, "--headless", "--seed", str(seed), "--profile-dir", profile, "--autopilot",
               "--exec", setup_of(mission) + "; autopilot run; record"]
        started = time.monotonic()
        try:
            proc = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return {"mission": mission, "seed": seed, "result": "timeout", "wall": timeout}
        wall = time.monotonic() - started
    report, record = None, None
    for line in proc.stdout.splitlines():
        if line.startswith("{") and '"result"' in line:
            report = json.loads(line)
        elif line.startswith("{") and '"DefuseBombTime"' in line:
            record = json.loads(line)
    if report is None:
        tail = (proc.stderr or proc.stdout).strip().splitlines()[-3:]
        return {"mission": mission, "seed": seed, "result": f"error ({proc.returncode})", "wall": wall,
                "detail": " | ".join(tail)}
    limit = UNTIMED_LIMIT
    if record and record.get("isExtraItemPick"):
        limit = record.get("DefuseBombTime", 0) * 60
    report.update({"mission": mission, "seed": seed, "wall": wall, "limit": limit})
    return report


def won(r):
    return r["result"] == "completed" and r.get("time", 1e9) <= r.get("limit", UNTIMED_LIMIT)


def line_of(r, markdown):
    if "time" not in r:
        cells = [r["mission"], str(r["seed"]), r["result"], "", "", "", "", "", f"{r['wall']:.1f}"]
    else:
        cells = [r["mission"], str(r["seed"]), r["result"], f"{r['time']:.1f}",
                 f"{r['kills']}/{r['killsNeeded']}", str(r["health"]), str(r["shots"]),
                 f"{100 * r['accuracy']:.0f}%", f"{r['wall']:.1f}"]
    if markdown:
        return "| " + " | ".join(cells) + " |"
    return " ".join(c.ljust(w) for c, w in zip(cells, WIDTHS)).rstrip()


WIDTHS = [7, 4, 9, 8, 7, 6, 6, 8, 6]
HEADER = ["mission", "seed", "result", "time s", "kills", "health", "shots", "accuracy", "wall s"]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "release", "app", "marrowfall"))
    ap.add_argument("--missions", default=DEFAULT_MISSIONS, help="missions, e.g. 1-10 or 3,9")
    ap.add_argument("--seeds", default="1-3")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--timeout", type=float, default=900, help="wall seconds one run may take")
    ap.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    ap.add_argument("--check", action="store_true", help="exit 1 unless every run is won in time")
    args = ap.parse_args()
    if not os.access(args.exe, os.X_OK):
        raise SystemExit(f"autopilot_runner: no game at {args.exe} (build the release preset first)")

    runs = [(m, int(s)) for m in parse_list(args.missions) for s in parse_list(args.seeds)]
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda ms: play(args.exe, ms[0], ms[1], args.timeout), runs))

    if args.markdown:
        print("| " + " | ".join(HEADER) + " |")
        print("|" + "---|" * len(HEADER))
    else:
        print(" ".join(h.ljust(w) for h, w in zip(HEADER, WIDTHS)).rstrip())
    for r in results:
        print(line_of(r, args.markdown))
        if "detail" in r:
            print("    " + r["detail"])
    passed = sum(1 for r in results if won(r))
    failed = len(results) - passed
    simulated = sum(r.get("time", 0) for r in results)
    wall = time.monotonic() - started
    print(f"{simulated:.0f} simulated s in {wall:.0f} wall s with {args.jobs} jobs")
    print(f"{passed} passed, {failed} failed")
    return 1 if args.check and failed else 0


if __name__ == "__main__":
    sys.exit(main())
