#!/usr/bin/env python3
"""Compares the benchmarks of an earlier commit with those of the working tree, side by side.

  scripts/bench_compare.py --base REV [--rounds N] [--core C] [--filter REGEX] [bench ...]

Both are built in their release configuration: the base from `git archive REV` under
build/compare/ with the working tree's benchmark programs in place of its own (or, with
--base-benchmarks own, its own), built as that
commit built itself (its scripts/release_build.sh when it has one, else a plain release
build); the working tree through scripts/release_build.sh. Then the benchmarks (perft_bench,
search_bench and eval_bench unless named) run in turns, base then
new, for N rounds, each pinned to one processor when --core is given. A shared machine's speed
drifts from minute to minute, so the report gives, per benchmark, the best rate of each build
(the run least disturbed) and the median of the per-round ratios. Node counts must agree: a
search benchmark whose nodes differ between the builds is reported as such, since a faster
build that searches another tree proves nothing.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATES = ("best_leaves/s", "leaves/s", "nodes_per_s", "evals/s", "structures/s", "plies/s")


def run(cmd, cwd=ROOT, **kw):
    return subprocess.run(cmd, cwd=cwd, check=True, **kw)


def build_base(rev, benches, own_benches=False):
    sha = run(["git", "rev-parse", "--short", rev], stdout=subprocess.PIPE, text=True).stdout.strip()
    src = os.path.join(ROOT, "build", "compare", sha)
    if not os.path.isdir(src):
        os.makedirs(src)
        archive = subprocess.Popen(["git", "archive", sha], cwd=ROOT, stdout=subprocess.PIPE)
        run(["tar", "-x", "-C", src], stdin=archive.stdout)
        if archive.wait() != 0:
            shutil.rmtree(src)
            sys.exit(f"bench_compare: cannot read {rev} from git")
    # The working tree's benchmark programs, built against the base's engine, so that both
    # builds run exactly the same measurements (an older benchmark may have measured less
    # carefully); bench_own/ keeps the base's own for reference.
    own = os.path.join(src, "bench_own")
    if not os.path.isdir(own):
        shutil.copytree(os.path.join(src, "bench"), own)
    shutil.rmtree(os.path.join(src, "bench"))
    if own_benches:
        # the engine's interface changed under the benchmarks: each build runs its own, which
        # measure the same positions the same way
        shutil.copytree(own, os.path.join(src, "bench"), copy_function=shutil.copy)
    else:
        # copied with fresh times, so that the base's build sees them as changed; only the ones
        # measured and the ones the profile-guided build trains on, since a newer benchmark may
        # measure what the base does not have
        wanted = {b + ".cpp" for b in list(benches) + ["perft_bench", "search_bench", "eval_bench"]}
        shutil.copytree(os.path.join(ROOT, "bench"), os.path.join(src, "bench"), copy_function=shutil.copy,
                        ignore=lambda d, names: [n for n in names if n.endswith(".cpp") and n not in wanted])
    if os.path.exists(os.path.join(src, "scripts", "release_build.sh")):
        run(["bash", "scripts/release_build.sh"], cwd=src, stdout=subprocess.DEVNULL)
    else:
        run(["cmake", "-S", ".", "-B", "build/release", "-DCMAKE_BUILD_TYPE=Release",
             "-DGARNOCK_TESTS=OFF"], cwd=src, stdout=subprocess.DEVNULL)
        run(["cmake", "--build", "build/release", f"-j{os.cpu_count()}"], cwd=src,
            stdout=subprocess.DEVNULL)
    return sha, os.path.join(src, "build", "release")


def measure(binary, core, flt):
    cmd = [binary, "--benchmark_format=json"]
    if flt:
        cmd.append(f"--benchmark_filter={flt}")
    if core is not None:
        cmd = ["taskset", "-c", str(core)] + cmd
    out = run(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if "error_message" in b:
            sys.exit(f"bench_compare: {binary}: {b['name']}: {b['error_message']}")
        rate = next((b[k] for k in RATES if k in b), None)
        results[b["name"]] = (rate, b.get("nodes"))
    return results


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--base", required=True, help="the commit to compare against")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--core", type=int, help="run every benchmark on this processor")
    ap.add_argument("--filter", help="only the benchmarks whose names match")
    ap.add_argument("--base-benchmarks", choices=["new", "own"], default="new",
                    help="build the base with the working tree's benchmark programs (new, the default) or its "
                         "own (when the engine's interface has changed under them)")
    ap.add_argument("benches", nargs="*", default=["perft_bench", "search_bench", "eval_bench"])
    args = ap.parse_args()
    if args.rounds < 1:
        ap.error("--rounds must be at least 1")

    run(["bash", "scripts/setup.sh"], stdin=subprocess.DEVNULL)
    sha, base_dir = build_base(args.base, args.benches, args.base_benchmarks == "own")
    run(["bash", "scripts/release_build.sh"], stdout=subprocess.DEVNULL)
    new_dir = os.path.join(ROOT, "build", "release")

    rates = {}  # (bench, name) -> {"base": [...], "new": [...]}
    nodes = {}
    for r in range(args.rounds):
        for bench in args.benches:
            for label, d in (("base", base_dir), ("new", new_dir)):
                binary = os.path.join(d, bench)
                if not os.path.exists(binary):
                    sys.exit(f"bench_compare: {label} has no {bench}")
                for name, (rate, n) in measure(binary, args.core, args.filter).items():
                    if rate is None:
                        continue
                    rates.setdefault((bench, name), {"base": [], "new": []})[label].append(rate)
                    if n is not None:
                        nodes.setdefault((bench, name), {})[label] = n
        print(f"round {r + 1} of {args.rounds} done", file=sys.stderr)

    print(f"base {sha} against the working tree, {args.rounds} rounds"
          + (f" on processor {args.core}" if args.core is not None else ""))
    print(f"{'benchmark':46} {'base best':>12} {'new best':>12} {'best ratio':>10} {'median ratio':>12}")
    differ = False
    for (bench, name), r in rates.items():
        if len(r["base"]) != len(r["new"]) or not r["base"]:
            continue
        ratios = [n / b for b, n in zip(r["base"], r["new"]) if b > 0]
        best = max(r["new"]) / max(r["base"]) if max(r["base"]) > 0 else float("nan")
        line = f"{name:46} {max(r['base']):12.4g} {max(r['new']):12.4g} {best:10.3f} {statistics.median(ratios):12.3f}"
        n = nodes.get((bench, name), {})
        if n and n.get("base") != n.get("new"):
            line += f"  NODES DIFFER: {n.get('base')} vs {n.get('new')}"
            differ = True
        print(line)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
