#!/usr/bin/env bash
# Checks that scripts/xboard_match.sh reports a faulty opponent: one very short game under the
# real xboard per case. Exits 77 (skipped) when xboard, xvfb-run or fairymax is missing, so the
# test never installs anything and never passes without playing; under CI, whose set-up
# installs them, a missing one fails the test instead.
#
#   match_script_test.sh CASE GARNOCK     CASE: illegal, forfeit, crash, disconnect, timeout, usage
set -uo pipefail
case_name=${1:?case}
garnock=${2:?path of the garnock program}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
engines=$here/match_engines

fail() { echo "FAIL: $*"; [ -z "${out:-}" ] || cat "$out/report.txt" 2>/dev/null; exit 1; }

if [ "$case_name" = usage ]; then
  report=$(bash "$root/scripts/xboard_match.sh" --tc 40-1 --engine "$garnock" 2>&1)
  status=$?
  [ $status -eq 2 ] || fail "a bad time control gave exit status $status, not 2"
  grep -q "cannot read the time control '40-1'" <<<"$report" || fail "no message: $report"
  exit 0
fi

for program in xboard xvfb-run fairymax; do
  if ! PATH=$PATH:/usr/games command -v "$program" >/dev/null; then
    if [ -n "${CI:-}" ]; then
      echo "FAIL: $program is not installed (CI must install it: bash scripts/setup.sh test)"
      exit 1
    fi
    echo "SKIPPED: $program is not installed (bash scripts/setup.sh test installs it)"
    exit 77
  fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# In a clone named garnock every opponent's path holds the word; each side must still go by
# its own program's name.
mkdir "$out/garnock"
cp "$engines/bad_mover.sh" "$out/garnock/"
# opponent, time control, extra options, the kind of fault the summary must name
case $case_name in
  illegal) args=(--opponent "$out/garnock/bad_mover.sh" --tc 40/0:10) kind="illegal move by bad_mover.sh" ;;
  forfeit) args=(--opponent "$engines/sleeper.sh" --tc 40/0:03)
    kind="time forfeit, hang or crash on move by sleeper.sh" ;;
  disconnect) args=(--opponent "$engines/disconnector.sh" --tc 40/0:05)
    kind="time forfeit, hang or crash on move by disconnector.sh" ;;
  crash) args=(--opponent "$engines/crasher.sh" --tc 40/1) kind="crash or disconnect by crasher.sh" ;;
  timeout) args=(--opponent "$engines/fairymax_quiet.sh" --tc 40/1 --timeout 4)
    kind="unfinished (hang or time-out)" ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac

bash "$root/scripts/xboard_match.sh" --games 1 --engine "$garnock" --out "$out/m" "${args[@]}" \
  >"$out/report.txt" 2>&1
status=$?
[ $status -eq 1 ] || fail "exit status $status, not 1"
grep -A20 '^Abnormal endings:$' "$out/report.txt" | grep -qF "game 1: Garnock (White)" ||
  fail "game 1 is not listed as abnormal"
grep -qF ": $kind" "$out/report.txt" || fail "the summary does not say '$kind'"
grep -qF ": $kind" "$out/m/summary.txt" || fail "summary.txt does not say '$kind'"
if [ "$case_name" != timeout ]; then
  # Garnock is White and its opponent is at fault.
  grep -qF "Score of Garnock: 1/1 (+1 -0 =0)" "$out/report.txt" || fail "wrong score"
  grep -qF '[Result "1-0"]' "$out/m/games.pgn" || fail "the game is not saved as 1-0"
  exit 0
fi

# When the time-out ends xboard, the engines die with it, and xboard may log the write to a
# dead engine as the game's end before it goes itself. A stand-in for xboard that logs just
# that and waits to be stopped shows the script still calls the game unfinished.
mkdir -p "$out/fake"
cat >"$out/fake/xboard" <<'FAKE'
#!/usr/bin/env bash
while [ $# -gt 0 ]; do
  [ "$1" = -nameOfDebugFile ] && debug=$2
  shift
done
printf '10 >first : new\nGameEnds(26, Error writing to second chess program, 2)\n' >"$debug"
exec sleep 60
FAKE
chmod +x "$out/fake/xboard"
PATH=$out/fake:$PATH bash "$root/scripts/xboard_match.sh" --games 1 --engine "$garnock" \
  --out "$out/cut" "${args[@]}" >"$out/report.txt" 2>&1
status=$?
[ $status -eq 1 ] || fail "cut off after a write error: exit status $status, not 1"
grep -qF "Error writing to second chess program}: $kind" "$out/report.txt" ||
  fail "a game cut off after a write error is not '$kind'"
grep -qF "crash or disconnect" "$out/report.txt" && fail "a game cut off is called a crash"
exit 0
