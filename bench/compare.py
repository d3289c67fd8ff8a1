#!/usr/bin/env python3
"""Compares this tree's speed and memory with an earlier commit's, on this machine.

Builds the earlier commit in a worktree of its own (build/compare/<commit>) with
this tree's bench/ folder copied in, so both builds run the same benchmarks, and
this tree's release preset. Then, for each of --runs rounds, runs every
benchmark binary and the city autoplay (bench/app/city-autoplay.scenario, in
bench_autoplay) on both builds, one right after the other, in alternating order. Both builds play
the earlier commit's content, so only the code differs.

Prints, for each figure, the median of both builds and the median of the
per-round ratios (earlier / this: above 1 means this tree is faster or
smaller), with the spread of those ratios, the noise a figure must exceed.

With --instructions it counts instructions under callgrind instead, which a
loaded machine does not disturb: the drive frames of each bench_city
benchmark (City::driveFrame alone), a parked bus's frame and a walker's
frame (bench_physics), and the whole city autoplay, once per build.

    python3 bench/compare.py [--base COMMIT] [--runs N] [--filter REGEX] [--jobs N] [--instructions]
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BENCHES = ["city", "physics", "runtime", "scene", "menu", "sdk", "store"]
SCENARIO = ROOT / "bench/app/city-autoplay.scenario"


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def prepare_base(commit, jobs):
    """The earlier commit, with this tree's benchmarks, built."""
    sha = run(["git", "-C", str(ROOT), "rev-parse", "--short", commit], capture_output=True, text=True).stdout.strip()
    tree = ROOT / "build/compare" / sha
    if not tree.exists():
        run(["git", "-C", str(ROOT), "worktree", "add", "--detach", str(tree), sha])
    shutil.rmtree(tree / "bench")
    shutil.copytree(ROOT / "bench", tree / "bench")
    out = tree / "build/release"
    configure(tree, out)
    for target in TARGETS:
        if subprocess.run(["cmake", "--build", str(out), "-j", str(jobs), "--target", target],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
            continue
        # A benchmark written against a newer interface: the commit's own version of it.
        folder = "bench/" + target.removeprefix("bench_").replace("autoplay", "app")
        print(f"{target}: this tree's version does not build there; timing the commit's own", file=sys.stderr)
        shutil.rmtree(tree / folder)
        run(["git", "-C", str(tree), "checkout", "--", folder])
        run(["cmake", "--build", str(out), "-j", str(jobs), "--target", target], stdout=subprocess.DEVNULL)
    return tree


TARGETS = ["bench_autoplay", "busway"] + [f"bench_{b}" for b in BENCHES]


def configure(tree, out):
    run(["cmake", "-S", str(tree), "-B", str(out), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
        stdout=subprocess.DEVNULL)


def build(tree, out, jobs):
    configure(tree, out)
    run(["cmake", "--build", str(out), "-j", str(jobs), "--target", *TARGETS], stdout=subprocess.DEVNULL)


def bench_figures(binary, content, pattern):
    """{benchmark name: real time} of one run of a benchmark binary."""
    env = dict(os.environ, BUSWAY_BENCH_CONTENT=str(content))
    args = [str(binary), "--benchmark_format=json"]
    if pattern:
        args.append(f"--benchmark_filter={pattern}")
    out = run(args, capture_output=True, text=True, env=env).stdout
    figures = {}
    if not out.strip():  # the filter matched none of its benchmarks
        return figures
    for b in json.loads(out)["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(f"{binary}: {b['name']}: {b.get('error_message')}")
        figures[b["name"]] = (b["real_time"], b["time_unit"])
    return figures


def autoplay_figures(binary, content):
    """Simulated seconds per wall second, peak resident memory (MB) and simulated seconds of one city autoplay."""
    out = run([str(binary), "1", "--script", str(SCENARIO), "--content", str(content)],
              capture_output=True, text=True).stdout
    found = re.search(r"([\d.]+) simulated s: +(\d+)x real time; peak memory ([\d.]+) MB", out)
    if not found:
        sys.exit(f"{binary}: unexpected output:\n{out}")
    return float(found.group(2)), float(found.group(3)), found.group(1)


def callgrind_total(cmd, env=None, toggle=None):
    """Instructions callgrind counts for one command (only inside `toggle` when given)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = Path(tmp) / "callgrind.out"
        args = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"]
        if toggle:
            args += ["--collect-atstart=no", f"--toggle-collect={toggle}"]
        run(args + [str(c) for c in cmd] + (["--save-dir", tmp] if cmd[0].name == "busway" else []),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        for line in out.read_text().splitlines():
            if line.startswith("totals:") or line.startswith("summary:"):
                return int(line.split()[1])
    sys.exit(f"no instruction total from {cmd[0]}")


def instructions(builds, content, pattern, jobs):
    """Prints callgrind instruction totals of the drive frames and of the city autoplay on both builds."""
    env = dict(os.environ, BUSWAY_BENCH_CONTENT=str(content))
    listed = run([str(builds["this"] / "bench/city/bench_city"), "--benchmark_list_tests"],
                 capture_output=True, text=True).stdout.split()
    names = [n for n in listed if not pattern or re.search(pattern, n)]
    jobs_list = []
    for name in names:
        for which in builds:
            cmd = [builds[which] / "bench/city/bench_city", f"--benchmark_filter=^{re.escape(name)}$"]
            jobs_list.append((name, which, cmd, env, "*City::driveFrame*"))
    # Per frame: the parked bus (2000 frames), and per walker and frame the
    # walkers (720 frames of 200 or 400: 120 to get going, 600 timed).
    per_frame = {"parked bus, per frame": ("^BM_ParkedBus/", "*parkedFrame*", 2000)}
    for n in (200, 400):
        per_frame[f"walking walker, per walker and frame ({n})"] = (
            f"^BM_WalkingWalkers/walkers:{n}/iterations:600", "*walkFrame*", 720 * n)
    for name, (flt, toggle, _) in per_frame.items():
        if pattern and not re.search(pattern, name):
            continue
        for which in builds:
            cmd = [builds[which] / "bench/physics/bench_physics", f"--benchmark_filter={flt}"]
            jobs_list.append((name, which, cmd, env, toggle))
    if not pattern or re.search(pattern, "autoplay"):
        for which in builds:
            cmd = [builds[which] / "src/app/busway", "--headless", "--script", SCENARIO, "--content", content]
            jobs_list.append(("city autoplay", which, cmd, None, None))
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        totals = list(pool.map(lambda j: callgrind_total(j[2], j[3], j[4]), jobs_list))
    counts = {}
    for (name, which, *_), total in zip(jobs_list, totals):
        counts.setdefault(name, {})[which] = total // per_frame[name][2] if name in per_frame else total
    width = max(len(n) for n in counts)
    print(f"{'instructions':<{width}}  {'base':>14}  {'this':>14}  {'base/this':>9}")
    for name, c in counts.items():
        print(f"{name:<{width}}  {c['base']:>14,}  {c['this']:>14,}  {c['base'] / c['this']:>9.2f}")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--base", default="215e849", help="the earlier commit (default: main when the speed work began)")
    ap.add_argument("--runs", type=int, default=11, help="paired rounds (default 11)")
    ap.add_argument("--filter", default="", help="only benchmarks matching this regular expression")
    ap.add_argument("--jobs", type=int, default=6, help="build jobs and parallel callgrind runs (default 6)")
    ap.add_argument("--instructions", action="store_true", help="count instructions under callgrind instead")
    args = ap.parse_args()

    base = prepare_base(args.base, args.jobs)
    build(ROOT, ROOT / "build/release", args.jobs)
    builds = {"base": base / "build/release", "this": ROOT / "build/release"}
    content = base / "content"
    if args.instructions:
        instructions(builds, content, args.filter, args.jobs)
        return

    samples = {}  # figure -> {"base": [...], "this": [...]}
    units = {}

    def add(name, which, value, unit):
        samples.setdefault(name, {"base": [], "this": []})[which].append(value)
        units[name] = unit

    frames_seen = {}
    for r in range(args.runs):
        order = ["base", "this"] if r % 2 == 0 else ["this", "base"]
        for b in BENCHES:
            for which in order:
                binary = builds[which] / "bench" / b / f"bench_{b}"
                for name, (value, unit) in bench_figures(binary, content, args.filter).items():
                    add(name, which, value, unit)
        if not args.filter or re.search(args.filter, "autoplay"):
            for which in order:
                speed, peak, simulated = autoplay_figures(builds[which] / "bench/app/bench_autoplay", content)
                frames_seen.setdefault(which, set()).add(simulated)
                # Time per simulated second, so that the ratio reads like the others'.
                add("city autoplay, wall ms per simulated s", which, 1000 / speed, "ms")
                add("city autoplay peak memory", which, peak, "MB")
        print(f"round {r + 1} of {args.runs} done", file=sys.stderr)

    if frames_seen and frames_seen.get("base") != frames_seen.get("this"):
        print(f"warning: the autoplay ran different frames: {frames_seen}")
    width = max(len(n) for n in samples)
    print(f"{'figure':<{width}}  {'base':>12}  {'this':>12}  {'base/this':>9}  {'ratio spread (quartiles)':>24}")
    for name, s in samples.items():
        if not s["base"] or not s["this"]:
            continue  # a benchmark only one of the builds has
        pairs = [a / b for a, b in zip(s["base"], s["this"]) if b > 0]
        q = statistics.quantiles(pairs, n=4) if len(pairs) > 1 else [pairs[0]] * 3
        unit = units[name]
        print(f"{name:<{width}}  {statistics.median(s['base']):>9.3f} {unit:<2}  {statistics.median(s['this']):>9.3f} "
              f"{unit:<2}  {statistics.median(pairs):>9.2f}  {q[0]:>11.2f} .. {q[2]:<9.2f}")


if __name__ == "__main__":
    main()
