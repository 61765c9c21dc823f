"""What the clang checks read of a list of changed files (scripts/changed-files.sh's paths, from
the top folder): the list, or None for every unit or header. Every one when the list names what
decides how all of them are read (cmake/, a CMakeLists.txt outside the test and benchmark
folders, scripts/install-deps.sh, the check itself, this file) or says "all" (no base to compare
with)."""


SETUP = ("scripts/install-deps.sh", "scripts/lib/changed_list.py")
# The CMakeLists.txt of a test or benchmark folder makes that folder's programs alone: neither the
# product nor the fuzz targets link one of them, so no unit or header the checks read is compiled
# otherwise for it. The checks' own test folders say how the checks run, and count as setup.
OWN_PROGRAMS = ("tests/", "bench/")
CHECKS_OWN = ("tests/clang-syntax/", "tests/class-members/")


def decides_every(path, check):
    """Whether a changed file decides how every unit or header is read."""
    if path == check or path in SETUP or path.startswith("cmake/"):
        return True
    if path == "CMakeLists.txt" or path.endswith("/CMakeLists.txt"):
        return not path.startswith(OWN_PROGRAMS) or path.startswith(CHECKS_OWN)
    return False


def changed_or_every(changed, check):
    """changed, or None when it is "all" or names the build's setup or check (the check's path)."""
    if changed == ["all"] or any(decides_every(c, check) for c in changed):
        return None
    return changed
