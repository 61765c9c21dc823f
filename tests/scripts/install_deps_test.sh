#!/bin/bash
# scripts/install-deps.sh against stand-ins for dpkg-query, apt-get, sudo and id on PATH: a
# machine where dpkg knows only a few of the names (and exits 1 for the others, as on a fresh
# machine), as root and as a user with or without sudo, with apt-get that works or fails, with the
# dpkg lock held by another process (apt waits for it, a bounded time, and the script says so).
#   install_deps_test.sh <source folder>
set -uo pipefail
script=$1/scripts/install-deps.sh
work=$(mktemp -d /tmp/sorvane-install-deps-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [$case_name]: $*" >&2; failures=$((failures + 1)); }

# The stand-ins record their arguments in $work/calls/<name>, one call a line.
mkdir -p "$work/bin"
cat > "$work/bin/dpkg-query" <<'STANDIN'
#!/bin/bash
# Answers from $STANDIN_KNOWN ("name status..." lines); unknown names make it exit 1 at the end.
printf '%s\n' "$*" >> "$STANDIN_CALLS/dpkg-query"
status=0
for name in "$@"; do
  case "$name" in -*) continue ;; esac
  echo "$name" >> "$STANDIN_CALLS/dpkg-query-names"
  # The first line for that name, read by bash itself: a grep per name made up most of the
  # test's time on a loaded machine.
  line=
  while IFS= read -r known; do
    [[ $known == "$name "* ]] && { line=$known; break; }
  done <<<"$STANDIN_KNOWN"
  if [ -n "$line" ]; then echo "$line"; else echo "dpkg-query: no packages found matching $name" >&2; status=1; fi
done
exit $status
STANDIN
cat > "$work/bin/apt-get" <<'STANDIN'
#!/bin/bash
printf '%s\n' "$*" >> "$STANDIN_CALLS/apt-get"
echo "$(id -u) ${SUDO_USER:-}" >> "$STANDIN_CALLS/apt-get-user"
case "$1:$STANDIN_APT" in
  update:update-fails|install:install-fails) echo "E: stand-in apt-get $1 failed" >&2; exit 100 ;;
esac
exit 0
STANDIN
cat > "$work/bin/sudo" <<'STANDIN'
#!/bin/bash
printf '%s\n' "$*" >> "$STANDIN_CALLS/sudo"
export SUDO_USER=standin STANDIN_UID=0
exec "$@"
STANDIN
cat > "$work/bin/id" <<'STANDIN'
#!/bin/bash
if [ "$1" = -u ]; then echo "$STANDIN_UID"; else exec /usr/bin/id "$@"; fi
STANDIN
# The lock files the script looks at: the first one held by another process, with a real fcntl
# lock as dpkg and apt take theirs (perl is essential on Debian; nothing optional is needed).
locks=$work/locks
mkdir -p "$locks"
touch "$locks/lock-frontend" "$locks/lock"
mkfifo "$work/held"
perl -MFcntl -e 'open(my $f, ">>", $ARGV[0]) or die "open: $!"; fcntl($f, F_SETLK, pack("s s x4 q q i x4", F_WRLCK, SEEK_SET, 0, 0, 0)) or die "lock: $!";
                 $| = 1; print "held\n"; sleep 600' "$locks/lock-frontend" > "$work/held" &
holder=$!
trap 'kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
# Waits for the lock itself: the line comes once it is held (or the holder failed and closed the pipe).
read -r held < "$work/held"
[ "$held" = held ] || { echo "FAIL: could not hold a lock for the test" >&2; exit 1; }
chmod +x "$work/bin"/*

known_few='cmake install ok installed
tzdata install ok installed
ccache deinstall ok config-files
mold install ok unpacked'

# name | dpkg knows (few: $known_few; all: every name it is asked about) | uid | sudo on PATH | apt-get | arguments | exit | text the output must hold
cases=(
  "fresh-machine-as-root|few|0|yes|works||0|Installing: "
  "fresh-machine-with-sudo|few|1000|yes|works||0|Installed: "
  "fresh-machine-without-sudo|few|1000|no|works||1|no sudo to install them as root"
  "update-fails|few|0|yes|update-fails||1|apt-get update failed"
  "install-fails|few|0|yes|install-fails||1|apt-get install failed for: "
  "package-tools|few|0|yes|works|--package|0|lintian mmdebstrap"
  "unknown-argument|few|0|yes|works|--bogus|2|usage: scripts/install-deps.sh"
  "everything-installed|all|0|yes|works||0|"
  "lock-held|few|0|yes|works||0|the dpkg lock is held ($locks/lock-frontend by process $holder); waiting up to 600 s"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r case_name known uid with_sudo apt arguments expected_exit expected_text <<<"$entry"
  calls=$work/calls-$case_name
  mkdir -p "$calls" "$work/path-$case_name"
  cp "$work/bin/dpkg-query" "$work/bin/apt-get" "$work/bin/id" "$work/path-$case_name/"
  [ "$with_sudo" = yes ] && cp "$work/bin/sudo" "$work/path-$case_name/"
  # Only the held case names the held lock file; the others a free one.
  lock_files=$locks/lock
  [ "$case_name" = lock-held ] && lock_files="$locks/lock-frontend $locks/lock"
  if [ "$known" = all ]; then
    # Every name of the list installed: the names the script asks about, from a first run.
    known=$(sed 's/$/ install ok installed/' "$work/calls-fresh-machine-as-root/dpkg-query-names")
  else
    known=$known_few
  fi
  # Without sudo, PATH must not reach the machine's own: only the tools the script needs.
  tools=$work/tools-$case_name
  mkdir -p "$tools"
  for tool in bash awk grep cat sed tr stat; do ln -sf "$(command -v "$tool")" "$tools/$tool"; done
  output=$(env -i PATH="$work/path-$case_name:$tools" STANDIN_CALLS="$calls" STANDIN_KNOWN="$known" \
             STANDIN_UID="$uid" STANDIN_APT="$apt" INSTALL_DEPS_LOCK_FILES="$lock_files" bash "$script" $arguments 2>&1)
  status=$?
  [ "$status" -eq "$expected_exit" ] || fail "exit $status, expected $expected_exit; output: $output"
  if [ -n "$expected_text" ]; then
    grep -qF -- "$expected_text" <<<"$output" || fail "the output does not hold \"$expected_text\": $output"
  elif [ -n "$output" ]; then
    fail "printed something with everything installed: $output"
  fi
  if [ "$status" -ne 0 ] && [ -z "$output" ]; then fail "failed without a word"; fi
  if [ "$case_name" != lock-held ] && grep -qF "lock is held" <<<"$output"; then fail "said a free lock is held: $output"; fi

  asked=$(cat "$calls/dpkg-query-names" 2>/dev/null)
  case "$case_name" in
    unknown-argument)
      [ -z "$asked" ] || fail "asked dpkg about packages after a wrong argument" ;;
    *)
      [ -n "$asked" ] || fail "never asked dpkg-query" ;;
  esac
  # Exactly the names dpkg does not hold as installed, in the list's order, in one install.
  expected_missing=$(while read -r name; do
                       [[ $'\n'$known$'\n' == *$'\n'"$name install ok installed"$'\n'* ]] || printf '%s ' "$name"
                     done <<<"$asked")
  expected_missing=${expected_missing% }
  install_calls=$(grep -c '^install ' "$calls/apt-get" 2>/dev/null)
  case "$case_name" in
    everything-installed|unknown-argument|fresh-machine-without-sudo)
      [ ! -e "$calls/apt-get" ] || fail "called apt-get: $(cat "$calls/apt-get")" ;;
    update-fails)
      [ "$(cat "$calls/apt-get")" = "update -qq -o DPkg::Lock::Timeout=600" ] || fail "apt-get was called as: $(cat "$calls/apt-get")" ;;
    *)
      [ "$install_calls" = 1 ] || fail "apt-get install was called ${install_calls:-0} times"
      # apt waits for the dpkg lock, a bounded time.
      grep -qx 'update -qq -o DPkg::Lock::Timeout=600' "$calls/apt-get" || fail "apt-get update does not wait for the lock: $(cat "$calls/apt-get")"
      requested=$(sed -n 's/^install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 //p' "$calls/apt-get")
      [ "$requested" = "$expected_missing" ] ||
        fail "apt-get install was asked for \"$requested\", not the missing \"$expected_missing\""
      for present in cmake tzdata; do
        grep -qw -- "$present" <<<"$requested" && fail "asked apt-get for $present, which is installed"
      done
      for absent in ccache mold; do
        grep -qw -- "$absent" <<<"$requested" || fail "did not ask apt-get for $absent (not fully installed)"
      done
      grep -qF "Installing: $expected_missing" <<<"$output" || fail "did not say what it installs: $output" ;;
  esac
  case "$case_name" in
    package-tools) grep -qw lintian <<<"$asked" || fail "did not ask about lintian" ;;
    *) [ "$case_name" = unknown-argument ] || ! grep -qw lintian <<<"$asked" || fail "asked about lintian without --package" ;;
  esac
  # As root apt-get runs itself; as a user through sudo, as root.
  if [ -e "$calls/apt-get-user" ]; then
    if [ "$uid" -eq 0 ]; then
      [ ! -e "$calls/sudo" ] || fail "used sudo as root"
    else
      [ -e "$calls/sudo" ] || fail "ran apt-get without sudo as user $uid"
      ! grep -qv '^0 standin$' "$calls/apt-get-user" || fail "apt-get ran not as root: $(cat "$calls/apt-get-user")"
    fi
  fi
  [ "$failures" -eq 0 ] && echo "ok: $case_name"
done

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "install-deps.sh: all cases pass"
