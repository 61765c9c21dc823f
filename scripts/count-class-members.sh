#!/bin/bash
# Counts the members each class declares in its body: methods, constructors, destructor and
# fields, deleted ones included; nested types and what the compiler declares implicitly not.
# Read from clang's AST of the header, so a base's members are counted only by naming the base.
#   scripts/count-class-members.sh app/document/kav_doc.h CKavDoc CDocumentViewReads
#   scripts/count-class-members.sh --all [--top N] [FOLDER...]
#       every class of the product's headers (or of the folders named), the N largest printed
#       (default 15); fails on a class of more than 60 members without its reason written in
#       the comment above it, on a line that begins "Over 60 members:".
#   scripts/count-class-members.sh --only-changed LIST --all [--top N] [FOLDER...]
#       of those headers, only the ones a file LIST names (paths from the top folder, one a
#       line, as scripts/changed-files.sh prints them) and those that include one of them,
#       directly or through others (a macro of a changed header may add members): a class that
#       none of them holds was counted when its header last changed. Every header when LIST
#       names what decides how all of them are read (cmake/, a CMakeLists.txt but a test or
#       benchmark folder's, this script, scripts/install-deps.sh) or says "all" (no base to compare with).
# The compiler flags (include folders, Qt's among them, and defines) come from the build's
# compile_commands.json (BUILD_DIR, default build/), taken from a file of the header's own folder
# (a unity unit that compiles several folders' libraries lends its flags to each of them).
# A header clang cannot read is an error, said with clang's first messages: a count of 0 from a
# header that did not compile would hide the class.
# --all reads the headers that share their flags in one translation unit (a few, so that every
# core has one), over a precompiled header of the system headers they include (one for the
# headers that read Qt's, one for the others): clang's dump then holds the product's
# declarations only, each class found by its name in its own header. A unit
# that does not compile is split in two until the header clang cannot read is alone.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PY'
import json, os, re, shlex, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

PRODUCT = ["platform", "core", "processing", "macro", "analysis", "reports", "devices", "algorithm-set",
           "view-document", "plotting", "views", "setup", "app", "positioner-server"]
LIMIT = 60
REASON = re.compile(r"^\s*//\s*Over 60 members:")
MEMBERS = {"CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "FieldDecl", "CXXConversionDecl"}
# A nested class defined out of its outer class (CLiveCollection::CDocumentState) defines neither.
DEFINED = re.compile(r"^\s*(?:class|struct)\s+(?:\w+\s+)?(C[A-Z]\w*)\b(?!::)(?:\s+final)?\s*(?::[^;{]*)?\{?\s*$")

root = os.getcwd()
build = os.path.abspath(os.environ.get("BUILD_DIR", "build"))


def fail(text):
    print("count-class-members: " + text, file=sys.stderr)
    sys.exit(1)


def unity_folders(source):
    """The source folders whose files a unity unit of the build includes: a unit that compiles
    several libraries has the flags of each, though none of them has a command of its own."""
    if "/Unity/" not in source or not os.path.exists(source):
        return []
    folders = set()
    for line in open(source, errors="replace"):
        m = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
        if m and os.path.isabs(m.group(1)) and not m.group(1).startswith(build + os.sep):
            folders.add(os.path.dirname(os.path.relpath(m.group(1), root)))
    return sorted(folders)


def load_flags():
    path = os.path.join(build, "compile_commands.json")
    if not os.path.exists(path):
        fail(f"no {path}: configure the build first (cmake -S . -B build)")
    by_folder = {}
    for entry in json.load(open(path)):
        words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
        source = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
        if source.startswith(build + os.sep):
            folder = os.path.relpath(source, build).split("/CMakeFiles/")[0]
        else:
            folder = os.path.dirname(os.path.relpath(source, root))
        folders = [folder, *unity_folders(source)]
        flags, skip = [], False
        for i, w in enumerate(words[1:]):
            if skip:
                skip = False
                continue
            if w in ("-o", "-c", "-include", "-MF", "-MT", "-MQ"):
                skip = True
                continue
            if w.startswith(("-I", "-D", "-std=")) or w in ("-isystem", "-iquote"):
                flags.append(w)
                if w in ("-isystem", "-iquote"):
                    flags.append(words[i + 2])
                    skip = True
        # The richest flags of a folder win: a folder's own unit beside a tool that compiles
        # one of its files with fewer libraries.
        for folder in folders:
            if len(flags) > len(by_folder.get(folder, [])):
                by_folder[folder] = flags
    if not by_folder:
        fail(f"{path} lists no compile commands")
    return by_folder


def flags_for(by_folder, header):
    folder = os.path.dirname(header)
    while True:
        if folder in by_folder:
            return by_folder[folder]
        candidates = [f for k, f in by_folder.items() if k.startswith(folder + "/")] if folder else []
        if candidates:
            return max(candidates, key=len)
        if not folder:
            return max(by_folder.values(), key=len)
        folder = os.path.dirname(folder)


NODE = re.compile(r"^((?:[| ] )*)[|`]-(\w+)")


def clang_dump(flags, source, pch=None, arguments=(), unit=None):
    """clang's AST dump of a file (or of the unit text given, read from the root folder) and its
    error lines; raises with the first of them when clang did not read it."""
    command = ["clang++", *flags, "-x", "c++", "-fsyntax-only", "-Wno-everything", "-Xclang", "-ast-dump",
               *arguments, source if unit is None else "-"]
    if pch:
        command[1:1] = ["-include-pch", pch]
    run = subprocess.run(command, input=unit, capture_output=True, text=True)
    errors = [l for l in run.stderr.splitlines() if " error: " in l or l.startswith("error:")]
    if run.returncode != 0 or errors:
        raise RuntimeError(f"clang could not read {source} (exit {run.returncode}):\n  " +
                           "\n  ".join(errors[:5] or run.stderr.splitlines()[:5]))
    return run.stdout


def count(flags, header, cls, pch=None):
    run_stdout = clang_dump(flags, header, pch, ["-Xclang", f"-ast-dump-filter={cls}"])
    # The class's own definition (a template's is one level down, under its ClassTemplateDecl);
    # its members are the nodes one level below it.
    n, inside, depth, found = 0, False, None, False
    for line in run_stdout.splitlines():
        if line.startswith("Dumping "):
            name = line[len("Dumping "):].rstrip(":")
            inside, depth = name == cls or name.endswith("::" + cls), None
            continue
        if not inside:
            continue
        if line.startswith("CXXRecordDecl"):
            node, level = "CXXRecordDecl", 0
        elif (m := NODE.match(line)):
            node, level = m.group(2), len(m.group(1)) // 2 + 1
        else:
            continue
        if depth is None:
            if node == "CXXRecordDecl" and " definition" in line and " implicit " not in line and not found:
                depth, found = level, True
            continue
        if level <= depth:
            depth, inside = None, False
            continue
        if level == depth + 1 and node in MEMBERS and " implicit " not in line:
            n += 1
    if not found:
        raise RuntimeError(f"no definition of {cls} in {header}")
    return n


def precompile(flags, headers, folder):
    """One clang precompiled header of the system headers a set of headers includes, so each
    header parses Qt and the standard library once, not once per class."""
    includes = sorted({m.group(0) for h in headers for line in open(h, errors="replace")
                       if (m := re.match(r"#\s*include\s*<[^>]+>", line.strip()))})
    prelude = os.path.join(folder, f"prelude{abs(hash(tuple(flags)))}.h")
    with open(prelude, "w") as out:
        out.write("\n".join(includes) + "\n")
    run = subprocess.run(["clang++", *flags, "-x", "c++-header", "-Wno-everything", prelude, "-o", prelude + ".pch"],
                         capture_output=True, text=True)
    return prelude + ".pch" if run.returncode == 0 else None


def shared_headers(groups):
    """The flags groups that can share one precompiled header, with its flags: those that read
    Qt's headers share one, the others another. Making one costs more than a unit parsing the
    same headers (5-8 s of CPU with Qt's widgets), and the groups differ mostly in which of Qt's
    folders they name, so one header for each kind saves a dozen. Its flags name every include
    folder of its groups and only the defines all of them have: clang refuses a header whose
    define differs from the unit's, and a unit adds its own. Each unit still finds its includes
    through its own folders, so a header that names a folder its library lacks still fails."""
    def words(flags):
        out, i = [], 0
        while i < len(flags):
            out.append(tuple(flags[i:i + 2]) if flags[i] in ("-isystem", "-iquote") else (flags[i],))
            i += len(out[-1])
        return out

    kinds = {}
    for flags in groups:
        kinds.setdefault(any("/qt6" in f for f in flags), []).append(flags)
    shared = {}
    for members in kinds.values():
        every = [words(list(f)) for f in members]
        paths = list(dict.fromkeys(w for ws in every for w in ws if not w[0].startswith("-D")))
        defines = [w for w in every[0] if w[0].startswith("-D") and all(w in ws for ws in every[1:])]
        flags = tuple(x for w in paths + defines for x in w)
        for member in members:
            shared[member] = flags
    return shared


# A source location of the dump: clang writes the file only when it changes from the location
# written before, the line only when it changes ("line:L:C"), else the column ("col:C").
LOCATION = re.compile(r"([^\s<>,='\"]*[./][^\s<>,='\"]*):(\d+):(\d+)")
PREFIX = re.compile(r"^((?:[| ] )*)[|`]-(\S*)")
DEFINITION = re.compile(r" (?:class|struct) (\w+) definition(?: |$)")


def count_unit(dump, headers, wanted):
    """The members of the classes of a unit's dump: wanted maps (header, class) to None; each
    entry of the unit's headers gets the count of the first definition of that class written in
    that header (a header the unit includes from another unit is counted with its own flags)."""
    current, records = None, []  # the definitions being read, outermost first: (key, level)
    for line in dump.splitlines():
        m = PREFIX.match(line)
        level = len(m.group(1)) // 2 + 1 if m else 0
        node = m.group(2) if m else line.split(" ", 1)[0]
        while records and level <= records[-1][1]:
            records.pop()
        if records and level == records[-1][1] + 1 and node in MEMBERS and " implicit " not in line:
            wanted[records[-1][0]] += 1
        # The file of this line's own location is the one in force at its first location.
        first = None
        for where in LOCATION.finditer(line):
            current = os.path.relpath(os.path.normpath(os.path.join(root, where.group(1))), root)
            if first is None:
                first = current
        if first is None:
            first = current
        if node != "CXXRecordDecl" or " implicit " in line:
            continue
        d = DEFINITION.search(line)
        if d and first in headers and (first, d.group(1)) in wanted and wanted[(first, d.group(1))] is None:
            records.append(((first, d.group(1)), level))
            wanted[(first, d.group(1))] = 0


def count_all(by_folder, headers, workers):
    """(count, header, class) of every class of the headers; RuntimeError naming the first header
    clang cannot read."""
    groups = {}
    for h in headers:
        groups.setdefault(tuple(flags_for(by_folder, h)), []).append(h)
    # Units of at least 16 headers, and enough of them that every worker has one.
    size = max(16, -(-len(headers) // workers))
    units = [(flags, hs[i:i + size]) for flags, hs in groups.items() for i in range(0, len(hs), size)]
    units.sort(key=lambda u: -len(u[1]))  # the largest first, so no worker is left with one at the end
    wanted = {(h, c): None for h in headers for c in dict.fromkeys(classes_in(h))}
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(max_workers=workers) as pool:
        shared = shared_headers(groups)
        kinds = {}
        for flags, hs in groups.items():
            kinds.setdefault(shared[flags], []).extend(hs)
        made = dict(zip(kinds, pool.map(lambda k: precompile(list(k), kinds[k], scratch), kinds)))
        pchs = {flags: made[shared[flags]] for flags in groups}

        # A dump is counted by the worker that read it, while the other workers' clang runs: each
        # header belongs to one unit, so the units touch different entries of wanted.
        def read(flags, unit):
            text = "".join(f'#include "{h}"\n' for h in unit)
            try:
                dump = clang_dump(list(flags), unit[0] if len(unit) == 1 else "<unit>", pchs[flags],
                                  unit=None if len(unit) == 1 else text)
            except RuntimeError:
                if len(unit) == 1:
                    raise
                read(flags, unit[:len(unit) // 2])
                read(flags, unit[len(unit) // 2:])
                return
            count_unit(dump, set(unit), wanted)

        list(pool.map(lambda u: read(*u), units))
    missing = [(h, c) for (h, c), n in wanted.items() if n is None]
    if missing:
        raise RuntimeError(f"no definition of {missing[0][1]} in {missing[0][0]}")
    return [(n, h, c) for (h, c), n in wanted.items()]


def has_reason(header, cls):
    """The comment block right above the class's definition holds a line with the reason."""
    lines = open(header, errors="replace").read().splitlines()
    for i, line in enumerate(lines):
        m = DEFINED.match(line)
        if not m or m.group(1) != cls:
            continue
        j = i - 1
        while j >= 0 and (lines[j].lstrip().startswith("//") or lines[j].lstrip().startswith("template")):
            if REASON.match(lines[j]):
                return True
            j -= 1
    return False


def classes_in(header):
    return [m.group(1) for line in open(header, errors="replace") if (m := DEFINED.match(line))]


def touched(headers, changed):
    """The headers a change touches: those it names, and those that include one of them or of
    the others found so far (by the quoted includes, from the top folder or the header's own)."""
    def includes(header):
        found = set()
        for line in open(header, errors="replace"):
            m = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
            if m:
                own = os.path.normpath(os.path.join(os.path.dirname(header), m.group(1)))
                found.add(own if os.path.exists(own) else os.path.normpath(m.group(1)))
        return found

    named = {os.path.normpath(c) for c in changed}
    chosen = {h for h in headers if h in named}
    included = {h: includes(h) for h in headers if h not in chosen}
    while True:
        reached = named | chosen
        more = {h for h, found in included.items() if h not in chosen and found & reached}
        if not more:
            return [h for h in headers if h in chosen]
        chosen |= more


arguments = sys.argv[1:]
if not arguments:
    fail("usage: count-class-members.sh HEADER CLASS... | [--only-changed LIST] --all [--top N] [FOLDER...]")
changed = None   # the files a change touches (paths from the top folder), or None: every header
if arguments[0] == "--only-changed":
    if len(arguments) < 3 or arguments[2] != "--all":
        fail("--only-changed takes a list of files and goes with --all")
    try:
        with open(arguments[1]) as f:
            changed = [line.strip() for line in f if line.strip()]
    except OSError as e:
        fail(f"cannot read the list of changed files {arguments[1]} ({e.strerror})")
    arguments = arguments[2:]
    sys.dont_write_bytecode = True  # nothing written beside the sources
    sys.path.insert(0, os.path.join(root, "scripts", "lib"))
    from changed_list import changed_or_every
    changed = changed_or_every(changed, "scripts/count-class-members.sh")
by_folder = load_flags()
if arguments[0] == "--all":
    rest = arguments[1:]
    top = 15
    if rest[:1] == ["--top"]:
        if len(rest) < 2 or not rest[1].isdigit():
            fail("--top takes a number")
        top, rest = int(rest[1]), rest[2:]
    folders = rest or PRODUCT
    headers = sorted(os.path.normpath(os.path.join(d, f)) for top_folder in folders
                     for d, _, files in os.walk(top_folder) for f in files if f.endswith(".h"))
    every = len(headers)
    if changed is not None:
        headers = touched(headers, changed)
        if not headers:
            print(f"clang reads none of the {every} headers: none of them, nor a header they include, changed")
            sys.exit(0)
    try:
        counts = count_all(by_folder, headers, len(os.sched_getaffinity(0)) or 2)
    except RuntimeError as error:
        fail(str(error))
    counts.sort(key=lambda t: (-t[0], t[2]))
    read = f"{len(headers)} headers" if changed is None else f"the {len(headers)} of {every} headers a change touches"
    print(f"{len(counts)} classes in {read}; the {min(top, len(counts))} largest:")
    for n, header, cls in counts[:top]:
        print(f"{n:5d}  {cls}  ({header})")
    unexplained = [(n, h, c) for n, h, c in counts if n > LIMIT and not has_reason(h, c)]
    for n, header, cls in unexplained:
        print(f"count-class-members: {cls} ({header}) has {n} members, more than {LIMIT}, and no "
              f"\"// Over 60 members: <why>\" line in the comment above it", file=sys.stderr)
    if unexplained:
        sys.exit(1)
else:
    header, classes = arguments[0], arguments[1:]
    flags = flags_for(by_folder, header)
    try:
        for cls in classes:
            print(cls, count(flags, header, cls))
    except RuntimeError as error:
        fail(str(error))
PY
