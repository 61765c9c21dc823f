"""What the clang checks read of a list of changed files (scripts/changed-files.sh's paths, from
the top folder): the list, or None for every unit or header. Every one when the list names what
decides how all of them are read (a CMakeLists.txt, cmake/, scripts/install-deps.sh, the check
itself, this file) or says "all" (no base to compare with)."""


SETUP = ("scripts/install-deps.sh", "scripts/lib/changed_list.py")


def changed_or_every(changed, check):
    """changed, or None when it is "all" or names the build's setup or check (the check's path)."""
    if changed == ["all"] or any(c == "CMakeLists.txt" or c.endswith("/CMakeLists.txt") or c.startswith("cmake/")
                                 or c == check or c in SETUP for c in changed):
        return None
    return changed
