#!/usr/bin/env python3
"""The installed programs, run from where they were installed.

  install_test.py prefix BUILD   cmake --install BUILD into a temporary prefix:
                                 every program answers -h, every manual page
                                 renders without a warning, man finds them
                                 through PATH, a bundled example runs
  install_test.py deb BUILD      cpack -G DEB in BUILD, dpkg-deb -x into a
                                 temporary folder: every program answers -h,
                                 and Depends names the package of every
                                 library a program links
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# What each program answers to -h: the installed program was loaded and
# reached its own code.
HELP = {
    "tq5": (0, "Simulateur de GRAFCET"),
    "tq5-edit": (0, "usage: tq5-edit"),
    "tq5-run": (0, "usage: tq5-run"),
    "tq5-compile": (0, "usage: tq5-compile"),
    "tq5-layout": (0, "usage: tq5-layout"),
    "ioshare-server": (0, "usage: ioshare-server"),
    "gen-chart": (0, "usage: gen-chart"),
    "view-chart": (0, "usage: view-chart"),
}
WINDOW_PROGRAMS = {"tq5", "tq5-edit", "view-chart"}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def programs(build):
    cache = (build / "CMakeCache.txt").read_text()
    gui = re.search(r"^TQ5_GUI:BOOL=(\w+)", cache, re.M).group(1).upper() in ("ON", "1", "TRUE", "YES")
    return sorted(p for p in HELP if gui or p not in WINDOW_PROGRAMS)


def headless_env(bindir):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "MANPATH")}
    env["PATH"] = f"{bindir}:/usr/bin:/bin"
    env["LC_ALL"] = "C.UTF-8"
    return env


def check_help(bindir, names, workdir):
    for name in names:
        program = bindir / name
        check(program.is_file() and os.access(program, os.X_OK), f"{program} is installed")
        r = subprocess.run([str(program), "-h"], cwd=workdir, env=headless_env(bindir), stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, timeout=20)
        status, text = HELP[name]
        check(r.returncode == status and text in r.stdout,
              f"{name} -h: status {r.returncode}, output {(r.stdout + r.stderr)[:200]!r}")


def check_manual(prefix, names, workdir):
    env = headless_env(prefix / "bin")
    env["MANWIDTH"] = "80"
    for name in names:
        page = prefix / "share/man/man1" / f"{name}.1"
        r = subprocess.run(["man", "-l", "--warnings", str(page)], env=env, capture_output=True, text=True)
        check(r.returncode == 0 and r.stderr == "" and "EXIT STATUS" in r.stdout and "EXAMPLE" in r.stdout,
              f"man -l {page}: status {r.returncode}, {r.stderr.strip()[:300]!r}")
        # With the prefix's bin on PATH, man looks in the prefix's share/man.
        found = subprocess.run(["man", "-w", name], cwd=workdir, env=env, capture_output=True, text=True)
        check(found.stdout.strip() == str(page), f"man -w {name} gives {found.stdout.strip()!r}, not {page}")


def check_example(prefix, workdir):
    examples = workdir / "examples"
    shutil.copytree(prefix / "share/tq5/examples", examples)
    r = subprocess.run([str(prefix / "bin/tq5-run"), "sorting", "--stimuli", "sorting.stim", "--quiet"],
                       cwd=examples, env=headless_env(prefix / "bin"), capture_output=True, text=True, timeout=20)
    check(r.returncode == 0 and r.stdout == (examples / "sorting.trace").read_text(),
          f"the installed tq5-run on the installed sorting example: status {r.returncode}")
    for doc in ("README.md", "docs/chart-format.md"):
        check((prefix / "share/tq5" / doc).is_file(), f"share/tq5/{doc} is installed")


def test_prefix(build, work):
    prefix = work / "prefix"
    r = subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], capture_output=True, text=True)
    check(r.returncode == 0, f"cmake --install: {r.stderr.strip()}")
    names = programs(build)
    check(sorted(p.name for p in (prefix / "bin").iterdir()) == names, f"{prefix}/bin holds exactly {names}")
    check({p.name for p in (prefix / "share/man/man1").iterdir()} == {n + ".1" for n in names},
          "one manual page per program")
    check_help(prefix / "bin", names, work)
    check_manual(prefix, names, work)
    check_example(prefix, work)


# The package of each library a program links directly, as dpkg knows it.
def linked_packages(program):
    needed = re.findall(r"^\s+NEEDED\s+(\S+)", subprocess.run(
        ["objdump", "-p", str(program)], capture_output=True, text=True, check=True).stdout, re.M)
    found = dict(re.findall(r"^\s+(\S+) => (/\S+)", subprocess.run(
        ["ldd", str(program)], capture_output=True, text=True).stdout, re.M))
    packages = {}
    for soname in needed:
        path = found.get(soname, "")
        usr_twin = path[4:] if path.startswith("/usr/") else "/usr" + path
        owner = ""
        for candidate in (path, usr_twin):
            r = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
            if path and r.returncode == 0:
                owner = r.stdout.split(":")[0]
                break
        packages[soname] = owner
    return packages


def test_deb(build, work):
    for old in build.glob("tq5_*.deb"):
        old.unlink()
    r = subprocess.run(["cpack", "-G", "DEB"], cwd=build, capture_output=True, text=True)
    debs = list(build.glob("tq5_*.deb"))
    check(r.returncode == 0 and len(debs) == 1, f"cpack -G DEB: {r.stdout[-500:]}{r.stderr[-500:]}")
    if len(debs) != 1:
        return
    root = work / "root"
    subprocess.run(["dpkg-deb", "-x", str(debs[0]), str(root)], check=True)
    names = programs(build)
    bindir = root / "usr/bin"
    check(sorted(p.name for p in bindir.iterdir()) == names, f"the package's /usr/bin holds exactly {names}")
    check(all((root / "usr/share/man/man1" / f"{n}.1").is_file() for n in names), "one manual page per program")
    check((root / "usr/share/tq5/examples/toggle.gt").is_file(), "the examples are in /usr/share/tq5")
    depends = subprocess.run(["dpkg-deb", "-f", str(debs[0]), "Depends"], capture_output=True, text=True).stdout
    declared = set(re.findall(r"(?:^|[,|])\s*([a-z0-9][a-z0-9+.-]+)", depends))
    print(f"{debs[0].name}: Depends: {depends.strip()}")
    check_help(bindir, names, work)
    for name in names:
        packages = linked_packages(bindir / name)
        check(packages != {}, f"{name} links no library at all")
        for soname, package in packages.items():
            check(package in declared, f"{name} links {soname} from {package or 'no package'}, not in Depends")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("prefix", "deb"):
        sys.exit(__doc__)
    build = Path(sys.argv[2]).resolve()
    with tempfile.TemporaryDirectory() as work:
        (test_prefix if sys.argv[1] == "prefix" else test_deb)(build, Path(work))
    print(f"{len(failures)} failure(s)")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
