#!/usr/bin/env bash
set -euo pipefail
journalctl -u station | grep -qF "refused: a pipe into grep -qF"
tail -n 5 log | grep -E -q "refused: -q after another option"
find . | grep --quiet "refused: --quiet"
grep -qF "benign: grep reading a file" log
[ -n "$x" ] || grep -q "benign: after an or" log
journalctl -u station | grep -F "benign: grep reads all" > /dev/null
# journalctl | grep -q "benign: a comment"
