#!/usr/bin/env python3
"""Checks that every file the installed game used comes from the package
itself or from a package its Depends bring in, directly or through their own
dependencies. The files are the shared libraries ldd lists and every file a
run under strace opened.

    RunTimeNeeds.py DEB ROOT WORK STRACE_LOG... -- LDD_TARGET...

ROOT is where the package is installed, WORK the test's scratch folder (its
home, save and working folders): files under either count as the package's
or the run's own. Prints one line per file that no dependency provides and
exits 1 when there is one.
"""
import os
import re
import subprocess
import sys

# Places that belong to the kernel or the machine, not to a package.
KERNEL = ("/proc/", "/sys/", "/dev/", "/run/")
# Files the C library and the loader read when they are there and do without
# otherwise; written by the system, not shipped by a package.
MACHINE = ("/etc/ld.so.cache", "/etc/localtime", "/etc/nsswitch.conf", "/etc/passwd", "/etc/group",
           "/usr/lib/locale/locale-archive", "/etc/machine-id", "/var/lib/dbus/machine-id")


def names(field):
    """Package names in a Depends-style field, alternatives included."""
    out = set()
    for part in re.split(r"[,|]", field):
        word = part.strip().split(" ")[0].split(":")[0]
        if word:
            out.add(word)
    return out


def query(fmt, packages):
    if not packages:
        return {}
    proc = subprocess.run(["dpkg-query", "-W", "-f=${Package}\t" + fmt + "\n", *sorted(packages)],
                          capture_output=True, text=True)
    result = {}
    for line in proc.stdout.splitlines():
        name, _, value = line.partition("\t")
        result[name] = value
    return result


def closure(depends):
    """The packages depends names and everything they depend on, as installed here."""
    seen = set()
    frontier = names(depends)
    while frontier:
        seen |= frontier
        fields = query("${Depends},${Pre-Depends}", frontier)
        frontier = set().union(*(names(v) for v in fields.values())) - seen if fields else set()
    return seen


def essential():
    """Packages every Debian system has, which need no Depends."""
    proc = subprocess.run(["dpkg-query", "-W", "-f=${Package}\t${Essential}\n"], capture_output=True, text=True)
    return {line.split("\t")[0] for line in proc.stdout.splitlines() if line.endswith("\tyes")}


def owners(paths):
    """The owning packages of each path, tried on both sides of the /usr merge."""
    variants = {}
    for path in paths:
        tries = [path, os.path.realpath(path)]
        tries += [t[4:] if t.startswith("/usr/") else "/usr" + t for t in list(tries)]
        variants[path] = list(dict.fromkeys(tries))
    every = sorted({t for ts in variants.values() for t in ts})
    found = {}
    if every:
        proc = subprocess.run(["dpkg-query", "-S", *every], capture_output=True, text=True)
        for line in proc.stdout.splitlines():
            pkgs, sep, where = line.rpartition(": ")
            if sep and not pkgs.startswith("diversion "):
                found.setdefault(where, set()).update(p.strip().split(":")[0] for p in pkgs.split(","))
    return {path: set().union(*(found.get(t, set()) for t in ts)) for path, ts in variants.items()}


OPENED = re.compile(r'(?:openat|open|execve)\((?:AT_FDCWD, |\d+, )?"((?:[^"\\]|\\.)*)"[^)]*\)\s*=\s*(\d+)')


def opened(logs):
    files = set()
    for log in logs:
        with open(log, errors="replace") as f:
            for line in f:
                m = OPENED.search(line)
                if m and os.path.isabs(m.group(1)):
                    files.add(m.group(1))
    return files


def linked(targets):
    libs = set()
    for target in targets:
        out = subprocess.run(["ldd", target], capture_output=True, text=True, check=True).stdout
        libs |= {m.group(1) for m in re.finditer(r"=> (/\S+)", out)}
    return libs


def main(argv):
    split = argv.index("--")
    deb, root, work, logs, targets = argv[0], argv[1], argv[2], argv[3:split], argv[split + 1:]
    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True, check=True).stdout
    have = closure(depends) | essential()
    own = (os.path.realpath(root) + "/", os.path.realpath(work) + "/")

    files = set()
    for path in opened(logs) | linked(targets):
        real = os.path.realpath(path)
        if real.startswith(own) or path.startswith(own) or real.startswith(KERNEL) or path.startswith(KERNEL):
            continue
        if path in MACHINE or real in MACHINE or os.path.isdir(real):
            continue
        files.add(path)

    problems = []
    for path, pkgs in sorted(owners(files).items()):
        if not pkgs:
            problems.append(f"{path}: no installed package provides it")
        elif not pkgs & have:
            problems.append(f"{path}: from {', '.join(sorted(pkgs))}, which Depends does not bring in")
    for p in problems:
        print(p)
    print(f"{len(files)} files outside the package checked against Depends: {depends.strip()}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
