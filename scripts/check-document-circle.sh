#!/usr/bin/env bash
# Fails when the data document's files (app/document/ and its subfolders) depend on each other in
# a circle. The document (kav_doc) constructs and wires its parts; a part takes what it needs as a
# narrow interface or a reference handed in at construction, and does not reach back through the
# document.
#
# What is measured: the includes. A file is one node with its header ("x.h" and "x.cpp" are the
# node x), and x -> y when a file of x includes y's header by its path ("app/document/y.h").
# An include written beside the file ("y.h", "../y.h") counts as the file it names there.
# Why the includes cover the calls too: a call on a class (doc.RunControl(), m_doc.OutputFiles(),
# runs.Close(doc)) compiles only where the class is defined, and a file sees a definition only
# through a chain of includes. A chain from a file here either stays in app/document, where each
# link is an edge of this graph (a circle through a chain is a circle here, so a header that
# includes kav_doc.h for a part counts as that part's edge), or goes to a lower layer, which
# check-layers.sh keeps from including app/document. So a part that calls the document has a path
# of edges to kav_doc, and a circle its call closes is a circle of this graph; a part that does
# not include kav_doc.h, nor a header that does, cannot call it (a template that names no class is
# the one way round that, and app/document has none that is handed the document). A call through
# a function or an abstract class handed in (live_runs.h, the parts' links) is no edge, and that
# is the point: the caller does not know who answers. A reference or a pointer to a class only
# declared (class CKavDoc;) is no edge either: nothing can be called on it, it is passed on as a
# key. Includes of files outside app/document are outside this check (check-layers.sh orders
# them).
#
# Every strongly connected set of more than one node is a circle. Edges listed below would be
# allowed, each with its reason; they are taken out of the graph, and what is left must have no
# circle. A listed edge that is no longer in the code, or that no longer closes a circle, fails
# too, so the list only shrinks. It is empty: app/document has no circle left.
#
#   scripts/check-document-circle.sh [source root [allowed edges file]]
#     prints the sizes of the circles, then each circle left and each stale listed edge, and exits
#     1 on either. A file of allowed edges (the list's lines; # starts a comment) replaces the
#     list below: the check's own tests use it.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
list_file=${2:+$(realpath "$2")}
cd "$root"
folder=app/document
[ -d "$folder" ] || { echo "check-document-circle: no $folder under $root" >&2; exit 2; }

# "including file -> included header|reason", one a line.
allowed=(
)

if [ -n "$list_file" ]; then
  mapfile -t allowed < <(grep -vE '^[[:space:]]*(#|$)' "$list_file" || true)
fi

listing=$(grep -rnE --include='*.h' --include='*.cpp' \
            '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$folder" || true)
files=$(find "$folder" -name '*.h' -o -name '*.cpp' | sort)

FOLDER=$folder FILES=$files LISTING=$listing ALLOWED=$(printf '%s\n' "${allowed[@]+"${allowed[@]}"}") \
python3 - <<'PYEOF'
import os, re, sys
folder = os.environ["FOLDER"]
files = os.environ["FILES"].split()
listing = os.environ["LISTING"].splitlines()
allowed_lines = os.environ["ALLOWED"].splitlines()

def node(path):
    return re.sub(r'\.(h|cpp)$', '', path)

nodes = sorted({node(f) for f in files})
known = set(files)
# edges[(a, b)] = ["file:line -> header", ...]
edges = {}
for row in listing:
    m = re.match(r'([^:]+):(\d+):\s*#\s*include\s*"([^"]+)"', row)
    if not m:
        continue
    src, line, header = m.group(1), m.group(2), m.group(3)
    if header not in known:
        # A quoted include is looked up beside the including file first.
        header = os.path.normpath(os.path.join(os.path.dirname(src), header))
        if header not in known:
            continue
    a, b = node(src), node(header)
    if a == b:
        continue
    edges.setdefault((a, b), []).append((src, int(line), header))

allowed = {}
for entry in allowed_lines:
    if not entry.strip():
        continue
    pair, _, reason = entry.partition('|')
    src, _, header = pair.partition('->')
    allowed[(src.strip(), header.strip())] = reason.strip()

def components(edge_set):
    """Tarjan's strongly connected components over the nodes, iteratively."""
    succ = {n: [] for n in nodes}
    for (a, b) in edge_set:
        succ[a].append(b)
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, 0)]
        while work:
            v, i = work.pop()
            if i == 0:
                index[v] = low[v] = counter
                counter += 1
                stack.append(v)
                on_stack.add(v)
            recurse = False
            while i < len(succ[v]):
                w = succ[v][i]
                i += 1
                if w not in index:
                    work.append((v, i))
                    work.append((w, 0))
                    recurse = True
                    break
                if w in on_stack:
                    low[v] = min(low[v], index[w])
            if recurse:
                continue
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    comp.append(w)
                    if w == v:
                        break
                result.append(sorted(comp))
            if work:
                u = work[-1][0]
                low[u] = min(low[u], low[v])
    return result

def circles(edge_set):
    return sorted((c for c in components(edge_set) if len(c) > 1), key=lambda c: (-len(c), c))

status = 0
whole = circles(edges.keys())
sizes = [len(c) for c in whole]
print(f"check-document-circle: {len(nodes)} files in {folder}; "
      f"components in a circle: {sizes if sizes else 'none'} "
      f"(largest {max(sizes) if sizes else 1})")

# Which include lines the list allows.
allowed_rows = set()
still_allowed = 0
in_whole = {n: i for i, c in enumerate(whole) for n in c}
for (src, header), reason in sorted(allowed.items()):
    a, b = node(src), node(header)
    rows = [r for r in edges.get((a, b), []) if r[0] == src and r[2] == header]
    if not rows:
        print(f"{src} -> {header}: listed as allowed but no longer included; take it off the list")
        status = 1
        continue
    if a not in in_whole or in_whole.get(a) != in_whole.get(b):
        print(f"{src} -> {header}: listed as allowed but closes no circle any more; take it off the list")
        status = 1
        continue
    allowed_rows.update(rows)
    still_allowed += 1

kept = {}
for pair, rows in edges.items():
    rest = [r for r in rows if r not in allowed_rows]
    if rest:
        kept[pair] = rest
left = circles(kept.keys())
for comp in left:
    members = set(comp)
    print(f"circle of {len(comp)} files: {', '.join(comp)}")
    for (a, b), rows in sorted(kept.items()):
        if a in members and b in members:
            for src, line, header in rows:
                print(f"  {src}:{line}: includes {header}")
    status = 1
if still_allowed:
    print(f"check-document-circle: {still_allowed} listed edge(s) still allowed; "
          f"without them: {'no circle' if not left else 'circles above'}")
sys.exit(status)
PYEOF
