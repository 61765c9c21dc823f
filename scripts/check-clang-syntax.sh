#!/bin/bash
# Reads every source of the product and of the fuzz targets with clang (-fsyntax-only), so that a
# construct only gcc accepts fails the test command, not the next clang build of the fuzz targets
# (fuzz/build-targets.sh, label "fuzz-build", about 8 minutes of a cold two-core run). Nothing is
# generated: clang parses and checks each unit, it neither optimises nor writes an object.
#   scripts/check-clang-syntax.sh [FOLDER...]    the sources under the folders named (default:
#                                                the product's folders and fuzz/)
#   scripts/check-clang-syntax.sh --targets TARGET... [-- FOLDER...]
#       only the units the build compiles for those targets and every library they link (asked
#       of ninja in the build folder), e.g. the fuzz targets' replay programs, which link what
#       the clang build of the fuzz targets compiles: the test command reads just those
#   scripts/check-clang-syntax.sh --only-changed LIST [--targets ...] [FOLDER...]
#       of those, only the units that compile a file LIST names (a file of paths from the top
#       folder, one a line, as scripts/changed-files.sh prints them), asked of the build's record
#       of each unit's headers (ninja -t deps): the test command reads the units a change
#       touches, the others having been read when they last changed. Every unit when LIST names
#       what decides how all of them compile (cmake/, a CMakeLists.txt but a test or
#       benchmark folder's, this check, scripts/install-deps.sh) or says "all" (no base to compare with).
# The units and their flags come from the build's compile_commands.json (BUILD_DIR, default
# build/), after its build: a unity unit includes the moc files the build writes. A unit whose
# sources all lie outside the folders is left out (the tests and benchmarks only gcc builds).
# The gcc precompiled header a unit names is replaced by a clang one of the same headers, made
# once for each kind of unit (its flags but include folders and defines); clang's warnings are
# not asked for (gcc's are the build's).
# CLANG_CHECK_JOBS units at once (default: one per core it may use). Ends 0 when clang accepts every unit,
# 1 with clang's first messages for each unit it refuses, 77 without clang++.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang++ >/dev/null || { echo "check-clang-syntax.sh: skipped, clang++ is not installed"; exit 77; }
exec python3 -u - "$@" <<'PY'
import hashlib, json, os, re, shlex, subprocess, sys, time
from concurrent.futures import ThreadPoolExecutor

PRODUCT = ["platform", "core", "processing", "macro", "analysis", "reports", "devices", "algorithm-set",
           "view-document", "plotting", "views", "setup", "app", "positioner-server", "simulators", "tools",
           "fuzz"]
root = os.getcwd()
build = os.path.abspath(os.environ.get("BUILD_DIR", "build"))
jobs = int(os.environ.get("CLANG_CHECK_JOBS", "0")) or len(os.sched_getaffinity(0)) or 2
arguments = sys.argv[1:]
changed = None   # the files a change touches (paths from the top folder), or None: read every unit
if arguments[:1] == ["--only-changed"]:
    if len(arguments) < 2:
        print("check-clang-syntax.sh: --only-changed names no list", file=sys.stderr)
        sys.exit(2)
    with open(arguments[1]) as f:
        changed = [line.strip() for line in f if line.strip()]
    arguments = arguments[2:]
    sys.dont_write_bytecode = True  # nothing written beside the sources
    sys.path.insert(0, os.path.join(root, "scripts", "lib"))
    from changed_list import changed_or_every
    changed = changed_or_every(changed, "scripts/check-clang-syntax.sh")
targets = []
if arguments[:1] == ["--targets"]:
    end = arguments.index("--") if "--" in arguments else len(arguments)
    targets, arguments = arguments[1:end], arguments[end + 1:]
    if not targets:
        print("check-clang-syntax.sh: --targets names no target", file=sys.stderr)
        sys.exit(2)
folders = [f.rstrip("/") for f in arguments] or PRODUCT
started = time.monotonic()


def fail(text):
    print("check-clang-syntax.sh: " + text, file=sys.stderr)
    sys.exit(1)


try:
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
except OSError as e:
    fail(f"no compile_commands.json in {build} ({e.strerror}); configure and build first")

# The objects ninja would compile for the targets (their own and those of the libraries they
# link): a unit whose object is not among them is left out.
wanted = None
if targets:
    p = subprocess.run(["ninja", "-C", build, "-t", "commands", *targets], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        fail(f"ninja does not know the targets {' '.join(targets)} in {build}:\n" + p.stdout[:2000])
    wanted = set()
    for line in p.stdout.splitlines():
        words = shlex.split(line)
        if "-c" in words and "-o" in words:
            wanted.add(os.path.normpath(os.path.join(build, words[words.index("-o") + 1])))

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources_of(path):
    """The sources a unit compiles: itself, or what a generated unity file includes."""
    if not path.startswith(build + "/"):
        return [path]
    try:
        with open(path) as f:
            return [p for p in INCLUDE.findall(f.read()) if not p.startswith(build + "/")]
    except OSError:
        return []


def ours(source):
    rel = os.path.relpath(source, root)
    return any(rel == f or rel.startswith(f + "/") for f in folders)


STANDARD = os.path.join(root, "cmake", "pch", "std.h")
units = []     # (file, directory, clang arguments without the precompiled header, header or None,
               # whether the header is the unit's own)
for entry in entries:
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    if "c++-header" in args:
        continue  # the gcc precompiled headers themselves
    path = os.path.join(entry["directory"], entry["file"])
    if wanted is not None and "-o" in args and \
            os.path.normpath(os.path.join(entry["directory"], args[args.index("-o") + 1])) not in wanted:
        continue
    sources = sources_of(path)
    if not sources or not any(ours(s) for s in sources):
        continue
    if not os.path.exists(path):
        fail(f"{path} is missing; build first")
    flags, header, skip = [], None, False
    for i, a in enumerate(args[1:], 1):
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif a in ("-c", "-MD", "-MMD", entry["file"], path) or a.startswith("-Winvalid-pch"):
            pass
        elif a == "-include" and args[i + 1].endswith("cmake_pch.hxx"):
            header, skip = args[i + 1], True
        else:
            flags.append(a)
    # A C++ unit without a precompiled header of its own is lent the standard one (the standard
    # headers the build precompiles for most units, which every such unit includes anyway): read
    # before the unit, they change nothing it declares, and a unit's own missing include is gcc's
    # to find, with the same library headers.
    own = header is not None
    if header is None and path.endswith((".cpp", ".cxx", ".cc")):
        header = STANDARD
    units.append((path, entry["directory"], flags, header, own))
if not units:
    fail("no unit of " + " ".join(folders) + (f" that {len(targets)} targets compile" if targets else "")
         + " in compile_commands.json")

# With a list of changed files: the units that compile one of them (the unit's own sources, or a
# header the build recorded for its object). A unit the build has no record of is read.
if changed is not None:
    touched = {os.path.normpath(os.path.join(root, c)) for c in changed}
    p = subprocess.run(["ninja", "-C", build, "-t", "deps"], stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL, text=True)
    deps, current = {}, None
    for line in p.stdout.splitlines():
        if line and not line[0].isspace():
            current = os.path.normpath(os.path.join(build, line.split(":", 1)[0]))
            deps[current] = set()
        elif line.strip() and current is not None:
            deps[current].add(os.path.normpath(os.path.join(build, line.strip())))
    objects = {}
    for entry in entries:
        args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        if "-o" in args:
            objects[os.path.join(entry["directory"], entry["file"])] = \
                os.path.normpath(os.path.join(entry["directory"], args[args.index("-o") + 1]))
    every = len(units)
    units = [u for u in units
             if objects.get(u[0]) not in deps
             or touched & (deps[objects[u[0]]] | {os.path.normpath(s) for s in sources_of(u[0])})]
    if not units:
        print(f"check-clang-syntax.sh: clang reads none of the {every} units: none compiles a file that changed")
        sys.exit(0)
    print(f"check-clang-syntax.sh: {len(units)} of the {every} units compile a file that changed; clang reads those")

out = os.path.join(build, "clang-syntax")
os.makedirs(out, exist_ok=True)
base = ["clang++", "-w", "-Wno-unknown-warning-option"]


def run(cmd, cwd):
    p = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return p.returncode, p.stdout


# One clang precompiled header for each gcc header and kind of unit (the flags but the include
# folders and defines: language, optimisation, position-independent code) that several units
# share. The units of a kind differ mostly in their include folders and defines, so one header
# per kind serves all of them: it names every include folder of its units and only the defines
# all of them have (clang refuses a header whose define differs from the unit's; a unit adds its
# own). Each unit still finds its own includes through its own folders. A unit alone of its kind
# reads the headers themselves (clang would take the gcc one for its own if it were named).
def split_flags(flags):
    """(kind, folders, defines) of a unit's flags: the include folders and the defines apart."""
    kind, folders, defines, i = [], [], [], 0
    while i < len(flags):
        a = flags[i]
        if a in ("-I", "-isystem", "-iquote", "-idirafter", "-D") and i + 1 < len(flags):
            (defines if a == "-D" else folders).append((a, flags[i + 1]))
            i += 2
            continue
        if a.startswith("-D"):
            defines.append((a,))
        elif a.startswith(("-I", "-isystem", "-iquote", "-idirafter")):
            folders.append((a,))
        else:
            kind.append(a)
        i += 1
    return kind, folders, defines


def headers_of(header):
    with open(header) as f:
        return re.findall(r'^\s*#\s*include\s+"([^"]+)"', f.read(), re.M)


# Units whose flags differ only in an option written twice are of one kind (a library that asks
# for -fPIC beside the build's own -fPIC), and so are a unit that names the build's standard
# header and one lent that header: each kind costs a clang header of its own (3-8 s of CPU).
# Units put in one kind wrongly would not pass unseen: clang refuses a header made with other
# options than the unit's ("is pie differs in PCH file vs. current file").
def option(flag):
    """The option an -f flag sets (-fno-x sets x; -fPIC and -fPIE set one)."""
    name = flag[2:].split("=", 1)[0].lower()
    name = name[3:] if name.startswith("no-") else name
    return "pic" if name in ("pic", "pie") else name


def pch_key(header, cwd, flags):
    kind = []
    for a in split_flags(flags)[0]:
        if a.startswith("-f") and a in kind:
            if not any(option(b) == option(a) for b in kind[kind.index(a) + 1:]):
                continue  # said again with nothing between that sets it otherwise
            kind.remove(a)  # set otherwise between the two: the last one decides
        kind.append(a)
    # What the header holds: the headers a generated one includes, else the header itself.
    holds = headers_of(header) if header.endswith("cmake_pch.hxx") else [header]
    return hashlib.sha1("\0".join(holds + [cwd] + kind).encode()).hexdigest()[:16]


kinds = {}
for path, cwd, flags, header, own in units:
    if header:
        kinds.setdefault(pch_key(header, cwd, flags), (header, cwd, []))[2].append(flags)
pch = {}
for key, (header, cwd, members) in kinds.items():
    if len(members) < 2:
        continue
    parts = [split_flags(f) for f in members]
    paths = list(dict.fromkeys(w for _, fs, _ in parts for w in fs))
    defines = [w for w in parts[0][2] if all(w in p[2] for p in parts[1:])]
    pch[key] = (header, cwd, parts[0][0] + [x for w in paths + defines for x in w])


def make_pch(item):
    key, (header, cwd, flags) = item
    target = os.path.join(out, key + ".pch")
    # The templates the headers use are instantiated once, in the header, not again in every
    # unit that reads it: about a tenth of the check's CPU.
    code, text = run(base + flags + ["-fpch-instantiate-templates", "-x", "c++-header", header, "-o", target], cwd)
    return key, target if code == 0 else None, text


made = {}
with ThreadPoolExecutor(jobs) as pool:
    for key, target, text in pool.map(make_pch, pch.items()):
        if target is None:
            fail(f"clang could not read the precompiled header {pch[key][0]}:\n" + text[:3000])
        made[key] = target


def check(unit):
    path, cwd, flags, header, own = unit
    extra = []
    if header and pch_key(header, cwd, flags) in made:
        extra = ["-include-pch", made[pch_key(header, cwd, flags)]]
    elif header and own:
        extra = [a for h in headers_of(header) for a in ("-include", h)]
    code, text = run(base + flags + extra + ["-fsyntax-only", path], cwd)
    return path, code, text


def size(unit):
    """The bytes of a unit's own sources: what it costs, roughly."""
    return sum(os.path.getsize(s) for s in sources_of(unit[0]) if os.path.exists(s))


# The largest units first, so that no clang is left reading one alone at the end.
units.sort(key=size, reverse=True)
refused = []
with ThreadPoolExecutor(jobs) as pool:
    for path, code, text in pool.map(check, units):
        if code != 0:
            refused.append(path)
            errors = [l for l in text.splitlines() if " error: " in l or l.startswith("error:")]
            name = os.path.relpath(path, root)
            if path.startswith(build + "/"):  # a unity unit: the folders of its sources
                where = sorted({os.path.relpath(os.path.dirname(s), root) for s in sources_of(path)})
                name = "the unit of " + ", ".join(where) + " (" + name + ")"
            print(f"check-clang-syntax.sh: clang refuses {name}:")
            print("\n".join(errors[:20]) if errors else text[:3000])
took = time.monotonic() - started
if refused:
    fail(f"clang refused {len(refused)} of {len(units)} units ({took:.0f} s)")
of = " ".join(folders) + (f" that {len(targets)} targets compile" if targets else "")
print(f"check-clang-syntax.sh: clang accepts {len(units)} units of {of} "
      f"({len(pch)} precompiled headers, {jobs} at once, {took:.0f} s)")
PY
