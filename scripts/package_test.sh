#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: exactly the intended files,
# control fields, the extracted program through a short scripted session, its manual page,
# and lintian. A check whose tool is missing says so in a visible line, or fails under CI.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(bash scripts/package.sh)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "package_test: FAIL: $*"; status=1; }
skip() {
  if [ -n "${CI:-}" ]; then fail "$* (CI must run this check: bash scripts/setup.sh package)"; else echo "package_test: SKIPPED $*"; fi
}

# Exactly these files, no others (directories aside).
expected="./usr/games/garnock
./usr/share/doc/garnock/README.md.gz
./usr/share/doc/garnock/changelog.gz
./usr/share/doc/garnock/copyright
./usr/share/games/plugins/xboard/garnock.eng
./usr/share/man/man6/garnock.6.gz"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$files" = "$expected" ] || fail "files differ from the intended list:
$(diff <(echo "$expected") <(echo "$files"))"

dpkg-deb -x "$deb" "$tmp/root"
program=$tmp/root/usr/games/garnock
tag=$("$program" --version | awk '{print $2}')
[ "$(dpkg-deb -f "$deb" Version)" = "${tag//_/.}" ] || fail "package version $(dpkg-deb -f "$deb" Version) is not the engine's $tag"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "section is not games"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "no dependencies computed from the binary"
# The endgame tables come through libfathom, linked dynamically: its runtime package must come along.
if objdump -p "$program" | grep -q 'NEEDED *libfathom'; then
  dpkg-deb -f "$deb" Depends | grep -q 'libfathom1' || fail "the program links libfathom but the package does not depend on libfathom1"
fi

# A front end's opening, a user move, and an engine move that mates.
session=$(printf '%s\n' xboard 'protover 2' 'ping 7' new force 'usermove e2e4' fen 'ping 8' |
  "$program" 2>&1)
want=$(printf '%s\n' "tellicsnoalias set 1 Garnock the Chess Engine! v$tag" \
  "tellicsnoalias kibitz Garnock! v$tag says hello!" 'feature done=0' 'feature ping=1' \
  'feature setboard=1' 'feature playother=1' 'feature san=0' 'feature usermove=1' 'feature time=1' \
  'feature draw=1' 'feature sigint=0' 'feature sigterm=1' 'feature reuse=1' 'feature analyze=0' \
  "feature myname=\"Garnock the Chess Engine! v. $tag\"" 'feature colors=0' 'feature ics=1' \
  'feature name=1' 'feature pause=1' 'feature done=1' 'pong 7' \
  'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1' 'pong 8')
[ "$session" = "$want" ] || fail "scripted session:
$(diff <(echo "$want") <(echo "$session"))"
last=$( (printf '%s\n' 'setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1' 'sd 3' go; sleep 1; echo quit) |
  "$program" 2>/dev/null | tail -n 2)
[ "$last" = "$(printf 'move d1d8\n1-0 {White mates}')" ] || fail "engine move: got '$last'"

# The plugin file is the source's, unchanged, and starts the program that the package puts in
# /usr/games. Its first line is the format header xboard asks for word for word: the same line
# that heads the plugin files of Debian's own engines, where any are installed.
plugin=$tmp/root/usr/share/games/plugins/xboard/garnock.eng
cmp -s "$plugin" doc/garnock.eng || fail "plugin file: not the one in doc/"
peers=(/usr/share/games/plugins/xboard/*.eng)
if [ -e "${peers[0]}" ]; then
  for peer in "${peers[@]}"; do
    [ "$(sed -n 1p "$plugin")" = "$(sed -n 1p "$peer")" ] || fail "plugin file: first line differs from $peer's"
  done
else
  skip "plugin header comparison: no other engine's plugin file is installed (fairymax has one)"
fi
[ -x "$tmp/root/usr/games/$(sed -n 2p "$plugin")" ] || fail "plugin file names no program of the package"
grep -qx chess <(sed -n 3p "$plugin" | tr ',' '\n') || fail "plugin file does not list the variant chess"

set +e
bash tests/doc/manual_page_test.sh "$tmp/root/usr/share/man/man6/garnock.6.gz" "$program"
rc=$?
set -e
[ $rc -eq 0 ] || [ $rc -eq 77 ] || fail "manual page"

if command -v lintian >/dev/null; then
  # Errors and warnings fail the check; informational notes are only shown. Status 2 is
  # lintian's own failure to run, not a finding.
  set +e
  report=$(lintian --info "$deb" 2>"$tmp/lintian.err")
  rc=$?
  set -e
  [ -n "$report" ] && echo "$report"
  if [ $rc -ge 2 ]; then
    fail "lintian did not run: $(cat "$tmp/lintian.err")"
  elif [ $rc -ne 0 ] || grep -qE '^[EW]: ' <<<"$report"; then
    fail "lintian"
  else
    echo "package_test: lintian: no errors or warnings"
  fi
else
  skip "lintian (not installed)"
fi

[ $status -eq 0 ] && echo "package_test: $deb passed"
exit $status
