#!/usr/bin/env bash
# The manual page: groff and mandoc find nothing to warn about, man renders it without a
# warning, and it documents every option that the program's --help lists.
# Usage: manual_page_test.sh PAGE PROGRAM   (PAGE may be gzip-compressed)
# Exit status 77 (skipped) when groff, mandoc or man is missing; under CI, whose set-up
# installs them, that is a failure (status 1).
set -uo pipefail
page=$1 program=$2
for tool in groff mandoc man; do
  if ! command -v "$tool" >/dev/null; then
    if [ -n "${CI:-}" ]; then
      echo "FAIL: $tool is not installed (CI must install it: bash scripts/setup.sh test)"
      exit 1
    fi
    echo "SKIPPED: $tool is not installed (bash scripts/setup.sh test installs it)"
    exit 77
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case $page in
  *.gz) gzip -dc "$page" >"$tmp/page.6" ;;
  *) cp "$page" "$tmp/page.6" ;;
esac
status=0
fail() { echo "FAIL: $*"; status=1; }

out=$(groff -man -ww -z "$tmp/page.6" 2>&1)
[ $? -eq 0 ] && [ -z "$out" ] || fail "groff -man -ww: $out"
out=$(mandoc -T lint "$tmp/page.6" 2>&1)
[ $? -eq 0 ] && [ -z "$out" ] || fail "mandoc -T lint: $out"
# As lintian renders it: warnings on, UTF-8, no pager.
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>"$tmp/err" >/dev/null; \
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | cat)
[ -s "$tmp/err" ] && fail "man --warnings: $(cat "$tmp/err")"
grep -q "^NAME" <<<"$rendered" || fail "man -l renders no NAME section"

help=$("$program" --help) || fail "$program --help exited with an error"
options=$(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u)
[ -n "$options" ] || fail "no options found in --help"
for option in $options; do
  grep -qF -- "${option//-/\\-}" "$tmp/page.6" || fail "option $option is not documented"
done
version=$("$program" --version | awk '{print $2}')
grep -q "^\.TH GARNOCK 6 .*\"Garnock $version\"" "$tmp/page.6" || fail "the page's title line does not name version $version"

[ $status -eq 0 ] && echo "manual page: clean; documents $(echo $options | wc -w) options and version $version"
exit $status
