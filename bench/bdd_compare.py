#!/usr/bin/env python3
"""Our BDD manager against BuDDy on the same workloads, in one run.

The two benchmark programs alternate, one workload at a time, RUNS times
each. Prints one Markdown table: the median CPU time of the workload inside
the program (in process), the median user + system time and the peak
resident memory of the whole program (whole process), and our time over
BuDDy's for both.

Usage: bench/bdd_compare.py BENCH_DIR [RUNS]   (BENCH_DIR holds bdd_bench and bdd_buddy_bench)
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

WORKLOADS = [("9 queens", "queens_{}/9/"), ("10 queens", "queens_{}/10/"), ("11 queens", "queens_{}/11/"),
             ("64-bit adders", "adders_{}$")]
SIDES = [("ours", "bdd_bench"), ("buddy", "bdd_buddy_bench")]


def run_once(program, pattern, scratch):
    timing = os.path.join(scratch, "time")
    out = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", timing, program,
                          "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                         capture_output=True, text=True, check=True)
    bench = json.loads(out.stdout)["benchmarks"][0]
    user, system, peak_kib = open(timing).read().split()[-3:]
    scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[bench["time_unit"]]
    return {"in": bench["cpu_time"] * scale, "whole": float(user) + float(system), "peak": int(peak_kib) / 1024,
            "bytes_per_node": bench.get("bytes_per_node", 0.0)}


def main():
    bench_dir = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    print("| workload | ours in process | BuDDy in process | ratio | ours whole process | BuDDy whole process"
          " | ratio | ours peak | BuDDy peak | ours bytes a node |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as scratch:
        for label, pattern in WORKLOADS:
            results = {side: [] for side, _ in SIDES}
            for _ in range(runs):
                for side, program in SIDES:
                    results[side].append(run_once(os.path.join(bench_dir, program), pattern.format(side), scratch))
            med = {side: {k: statistics.median(r[k] for r in rs) for k in rs[0]} for side, rs in results.items()}
            o, b = med["ours"], med["buddy"]
            print(f"| {label} | {o['in']:.3f} s | {b['in']:.3f} s | {o['in'] / b['in']:.2f} | {o['whole']:.2f} s"
                  f" | {b['whole']:.2f} s | {o['whole'] / b['whole']:.2f} | {o['peak']:.0f} MiB | {b['peak']:.0f} MiB"
                  f" | {o['bytes_per_node']:.0f} |", flush=True)


if __name__ == "__main__":
    main()
