#!/bin/bash
# The README's commands never end silently: each script, run from a copy of scripts/ where one
# step fails without a word (install-deps.sh, or cmake at configuring or building), ends non-zero
# with a line that names the step.
#   scripts_fail_loudly_test.sh <source folder>
set -uo pipefail
source_dir=$1
work=$(mktemp -d /tmp/sorvane-scripts-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

# Stand-ins: install-deps.sh that fails or passes silently, cmake that fails at one stage.
mkdir -p "$work/bin"
cat > "$work/bin/cmake" <<'STANDIN'
#!/bin/bash
case " $* " in
  *" --build "*) [ "$STANDIN_CMAKE" = build-fails ] && exit 1 ;;
  *) [ "$STANDIN_CMAKE" = configure-fails ] && exit 1 ;;
esac
exit 0
STANDIN
chmod +x "$work/bin/cmake"

# script | install-deps.sh | cmake | text the error output must hold
cases=(
  "run.sh|fails|works|run.sh: failed (exit 3) at: \"\$here/scripts/install-deps.sh\""
  "test.sh|fails|works|test.sh: failed (exit 3) at: \"\$here/scripts/install-deps.sh\""
  "package.sh|fails|works|package.sh: failed (exit 3) at: \"\$here/scripts/install-deps.sh\" --package"
  "build.sh|works|configure-fails|build.sh: configuring"
  "build.sh|works|build-fails|build.sh: building in"
  "run.sh|works|build-fails|run.sh: failed (exit 1) at: BUILD_DIR=\$build \"\$here/scripts/build.sh\""
  "test.sh|works|configure-fails|test.sh: failed (exit 1) at:"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r script deps cmake expected <<<"$entry"
  tree=$work/tree-$script-$deps-$cmake
  mkdir -p "$tree"
  cp -r "$source_dir/scripts" "$tree/"
  if [ "$deps" = fails ]; then
    printf '#!/bin/bash\nexit 3\n' > "$tree/scripts/install-deps.sh"
  else
    printf '#!/bin/bash\nexit 0\n' > "$tree/scripts/install-deps.sh"
  fi
  errors=$(cd "$tree" && PATH="$work/bin:$PATH" STANDIN_CMAKE=$cmake BUILD_DIR="$tree/build" \
             bash "scripts/$script" 2>&1 >/dev/null)
  status=$?
  name="$script, install-deps.sh $deps, cmake $cmake"
  if [ "$status" -eq 0 ]; then
    echo "FAIL [$name]: exit 0" >&2; failures=$((failures + 1))
  elif ! grep -qF -- "$expected" <<<"$errors"; then
    echo "FAIL [$name]: exit $status, its messages do not hold \"$expected\": ${errors:-(none)}" >&2
    failures=$((failures + 1))
  else
    echo "ok: $name: $(tail -1 <<<"$errors")"
  fi
done
if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
