#!/bin/bash
# Counts the members each class declares in its body: methods, constructors, destructor and
# fields, deleted ones included; nested types and what the compiler declares implicitly not.
# Read from clang's AST of the header, so a base's members are counted only by naming the base.
#   scripts/count-class-members.sh app/document/kav_doc.h CKavDoc CDocumentViewReads
#   scripts/count-class-members.sh --all [--top N] [FOLDER...]
#       every class of the product's headers (or of the folders named), the N largest printed
#       (default 15); fails on a class of more than 60 members without its reason written in
#       the comment above it, on a line that begins "Over 60 members:".
# The compiler flags (include folders, Qt's among them, and defines) come from the build's
# compile_commands.json (BUILD_DIR, default build/), taken from a file of the header's own folder.
# A header clang cannot read is an error, said with clang's first messages: a count of 0 from a
# header that did not compile would hide the class.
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
DEFINED = re.compile(r"^\s*(?:class|struct)\s+(?:\w+\s+)?(C[A-Z]\w*)\b(?:\s+final)?\s*(?::[^;{]*)?\{?\s*$")

root = os.getcwd()
build = os.path.abspath(os.environ.get("BUILD_DIR", "build"))


def fail(text):
    print("count-class-members: " + text, file=sys.stderr)
    sys.exit(1)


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


def count(flags, header, cls, pch=None):
    command = ["clang++", *flags, "-x", "c++", "-fsyntax-only", "-Wno-everything", "-Xclang", "-ast-dump",
               "-Xclang", f"-ast-dump-filter={cls}", header]
    if pch:
        command[1:1] = ["-include-pch", pch]
    run = subprocess.run(command, capture_output=True, text=True)
    errors = [l for l in run.stderr.splitlines() if " error: " in l or l.startswith("error:")]
    if run.returncode != 0 or errors:
        raise RuntimeError(f"clang could not read {header} (exit {run.returncode}):\n  " +
                           "\n  ".join(errors[:5] or run.stderr.splitlines()[:5]))
    # The class's own definition (a template's is one level down, under its ClassTemplateDecl);
    # its members are the nodes one level below it.
    n, inside, depth, found = 0, False, None, False
    for line in run.stdout.splitlines():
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
    """One clang precompiled header of the system headers a group of headers includes, so each
    header of the group parses Qt and the standard library once, not once per class."""
    includes = sorted({m.group(0) for h in headers for line in open(h, errors="replace")
                       if (m := re.match(r"#\s*include\s*<[^>]+>", line.strip()))})
    prelude = os.path.join(folder, f"prelude{abs(hash(tuple(flags)))}.h")
    with open(prelude, "w") as out:
        out.write("\n".join(includes) + "\n")
    run = subprocess.run(["clang++", *flags, "-x", "c++-header", "-Wno-everything", prelude, "-o", prelude + ".pch"],
                         capture_output=True, text=True)
    return prelude + ".pch" if run.returncode == 0 else None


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


arguments = sys.argv[1:]
if not arguments:
    fail("usage: count-class-members.sh HEADER CLASS... | --all [--top N]")
by_folder = load_flags()
if arguments[0] == "--all":
    rest = arguments[1:]
    top = 15
    if rest[:1] == ["--top"]:
        if len(rest) < 2 or not rest[1].isdigit():
            fail("--top takes a number")
        top, rest = int(rest[1]), rest[2:]
    folders = rest or PRODUCT
    headers = sorted(os.path.join(d, f) for top_folder in folders for d, _, files in os.walk(top_folder)
                     for f in files if f.endswith(".h"))
    work = [(h, c) for h in headers for c in dict.fromkeys(classes_in(h))]
    groups = {}
    for h in headers:
        groups.setdefault(tuple(flags_for(by_folder, h)), []).append(h)
    with tempfile.TemporaryDirectory() as scratch, ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0)) or 2) as pool:
        pchs = dict(zip(groups, pool.map(lambda g: precompile(list(g), groups[g], scratch), groups)))

        def one(hc):
            flags = flags_for(by_folder, hc[0])
            return count(flags, *hc, pch=pchs.get(tuple(flags)))
        try:
            counts = [(n, h, c) for n, (h, c) in zip(pool.map(one, work), work)]
        except RuntimeError as error:
            fail(str(error))
    counts.sort(key=lambda t: (-t[0], t[2]))
    print(f"{len(counts)} classes in {len(headers)} headers; the {min(top, len(counts))} largest:")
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
