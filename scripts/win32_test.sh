#!/usr/bin/env bash
# Tests the Windows console build: cross-builds it (scripts/win32_build.sh), checks that it needs
# no MinGW runtime DLL, then under Wine runs the Windows suite and the scripted sessions of
# tests/win32/sessions, comparing each with the POSIX build (build/win32/posix/garnock) apart
# from the banner, the prompt and the clock readings. Installs MinGW-w64 and Wine when missing.
# If Wine cannot run here, the Wine tests print SKIPPED and why (under CI, or with
# GARNOCK_REQUIRE_WINE=1, that is a failure); the cross build and the checks that need no Wine
# still run.
# Ends with a line "win32: N passed, N failed, N skipped"; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
sessions=tests/win32/sessions
work=build/win32/sessions
failures=0
passed=0 failed=0 skipped=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A check passes when it ends without a new failure.
check_start() { check_failures=$failures; }
check_end() {
  if [ $failures -eq $check_failures ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

summary() {
  echo "win32: $passed passed, $failed failed, $skipped skipped"
  [ $failures -eq 0 ]
}

# --- cross build and its imports --------------------------------------------------------------
bash scripts/win32_build.sh
exe=build/win32/garnock-win32.exe
relay=build/win32/win32_pipe_relay.exe
[ -f "$exe" ] || { fail "$exe was not built"; failed=1; summary; exit 1; }

check_start

# Windows' own DLLs; a MinGW runtime (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) must not appear.
system_dlls='^(kernel32|msvcrt|ucrtbase|user32|advapi32|shell32|ws2_32|ntdll|api-ms-win-.*)\.dll$'
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || fail "objdump lists no imported DLL for $exe"
for dll in $dlls; do
  if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
    fail "$exe imports $dll, which Windows does not provide"
  fi
done
echo "win32_test: $exe imports only: $(echo $dlls)"
check_end

# Only src/platform/ may know which system it runs on; the build picks one of its files.
check_start
platform_words='_WIN32|_WIN64|__MINGW|__CYGWIN__|_MSC_VER|__linux|__unix|__APPLE__|<(windows|conio|io|unistd)\.h>|<sys/'
if knowing=$(grep -rnE "$platform_words" src --include='*.cpp' --include='*.h' | grep -v '^src/platform/'); then
  fail "sources outside src/platform/ know the platform:"$'\n'"$knowing"
fi
check_end

# --- POSIX reference build ----------------------------------------------------------------------
# The Windows build reads no endgame tables, so the reference is the POSIX build without them:
# the same options, the same replies.
cmake -S . -B build/win32/posix -DCMAKE_BUILD_TYPE=Release -DGARNOCK_TESTS=OFF -DGARNOCK_BENCH=OFF \
  -DGARNOCK_TABLEBASES=OFF >/dev/null
cmake --build build/win32/posix --target garnock -j4 >&2
posix=build/win32/posix/garnock

# --- Wine -----------------------------------------------------------------------------------------
export WINEPREFIX=$root/build/win32/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
skip_reason=""
# Without Wine the suite can still check the build; CI, which must run it, fails instead below.
bash scripts/setup.sh wine || true
if ! command -v wine >/dev/null; then
  skip_reason="wine is not installed and could not be installed (bash scripts/setup.sh wine)"
elif ! timeout 180 wineboot -i >"$root/build/win32/wineboot.log" 2>&1; then
  skip_reason="wineboot failed (see build/win32/wineboot.log)"
elif ! timeout 60 wine cmd /c echo wine-runs 2>/dev/null | tr -d '\r' | grep -qx wine-runs; then
  skip_reason="wine starts but cannot run a console program"
fi
if [ -n "$skip_reason" ]; then
  echo "SKIPPED: Wine tests of garnock-win32: $skip_reason"
  skipped=$((1 + $(ls "$sessions"/*.in | wc -l)))
  if [ "${GARNOCK_REQUIRE_WINE:-0}" = 1 ] || [ -n "${CI:-}" ]; then
    fail "Wine is required (under CI or with GARNOCK_REQUIRE_WINE=1)"
    failed=$((failed + 1))
  fi
  summary
  exit
fi

echo "== Windows suite under Wine"
check_start
if ! timeout 120 wine build/win32/win32_tests.exe </dev/null 2>&1 | tr -d '\r'; then
  fail "win32_tests.exe"
fi
check_end

# --- scripted sessions --------------------------------------------------------------------------
# A session file holds command lines, sent one by one, and directives:
#   #wait SECONDS REGEX   wait until a line of standard output matches REGEX (extended)
#   #sleep SECONDS        pause before the next line
#   #no-compare           the output depends on the clock; check only the expectations
#   #legal-reply MOVES    the last "move" line must be legal after MOVES from the start position
# NAME.expect lists regular expressions that must match lines of the Windows output in order.
trap '' PIPE
mkdir -p "$work"

# run_session FILE OUT COMMAND...: runs COMMAND fed by FILE; OUT.stdout, OUT.stderr, OUT.rc
run_session() {
  local file=$1 out=$2
  shift 2
  local fifo=$out.fifo
  rm -f "$fifo" && mkfifo "$fifo"
  # The program opens its output only once the fifo has a writer; until then the waits below
  # read an empty file.
  : >"$out.stdout"
  "$@" <"$fifo" >"$out.stdout" 2>"$out.stderr" &
  local pid=$!
  exec 3>"$fifo"
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
      '#wait '*)
        read -r _ secs re <<<"$line"
        local t=0
        until tr -d '\r' <"$out.stdout" | grep -Eq -- "$re"; do
          if [ $t -ge $((secs * 10)) ] || ! kill -0 $pid 2>/dev/null; then
            fail "$(basename "$out"): no line matching '$re' within ${secs}s"
            break
          fi
          sleep 0.1
          t=$((t + 1))
        done ;;
      '#sleep '*) sleep "${line#'#sleep '}" ;;
      '#'*) ;;
      *) printf '%s\n' "$line" >&3 2>/dev/null || true ;;
    esac
  done <"$file"
  exec 3>&-
  local t=0
  while kill -0 $pid 2>/dev/null && [ $t -lt 300 ]; do sleep 0.1; t=$((t + 1)); done
  if kill -0 $pid 2>/dev/null; then
    fail "$(basename "$out"): did not end within 30 s of the end of its input"
    kill $pid 2>/dev/null || true
  fi
  local rc=0
  wait $pid || rc=$?
  echo $rc >"$out.rc"
  rm -f "$fifo"
}

# Masks what depends on the clock: perft seconds, the time column of thinking lines, the search
# rate, the pondering time, the time and rate of UCI info lines; drops carriage returns.
normalize() {
  perl -ne '
    s/\r//g;
    if (/^Ply +Eval +Time +Nodes/) { $think = 1; print; next }
    if ($think && /^ {0,2}\d{1,3}[ +-]/ && length($_) > 19) { substr($_, 11, 8) = "<time>  "; print; next }
    $think = 0;
    s/^(perft \(\d+\) = +\d+, +)[\d.]+( seconds)$/$1<time>$2/;
    s/^(dlt: \d+)(, [\d.]+ |\? )knps\.$/$1 <rate> knps./;
    s/^(ponder hit: )\d+$/$1<time>/;
    s/^(info depth \d+ seldepth \d+ multipv \d+ score \S+ -?\d+(?: lowerbound| upperbound)? nodes \d+)(?: nps \d+)?( hashfull \d+) time \d+/$1$2 <time>/;
    print;' "$1"
}

for file in "$sessions"/*.in; do
  name=$(basename "$file" .in)
  echo "== session $name"
  check_start
  win=$work/$name.win
  run_session "$file" "$win" timeout 300 wine "$relay" "$exe"
  [ "$(cat "$win.rc")" = 0 ] || fail "$name: garnock-win32 exit status $(cat "$win.rc")"

  # Windows start-up treats standard input as a terminal: banner, then the prompt (which the
  # UCI handshake ends with a line end of its own).
  if ! head -n 1 "$win.stdout" | tr -d '\r' | grep -qx 'Garnock the Chess Engine! (508_RV)'; then
    fail "$name: the Windows output does not start with the banner"
  fi
  normalize "$win.stdout" | perl -0777 -pe 's/\A.*?\n> (?:\n(?=id name ))?//s or $_ = "<no banner and prompt>\n$_"' >"$win.out"
  normalize "$win.stderr" >"$win.err"

  # Without tables the build has no tablebase options at all.
  if grep -q 'option name Syzygy' "$win.out"; then
    fail "$name: the Windows build declares tablebase options"
  fi

  if [ -f "$sessions/$name.expect" ]; then
    from=1
    while IFS= read -r re; do
      [ -n "$re" ] && [ "${re:0:1}" != "#" ] || continue
      at=$(tail -n +"$from" "$win.out" | grep -nE -m1 -- "$re" | cut -d: -f1 || true)
      if [ -z "$at" ]; then
        fail "$name: expected a line matching '$re' (after line $((from - 1)))"
        break
      fi
      from=$((from + at))
    done <"$sessions/$name.expect"
  fi

  if ! grep -qx '#no-compare' "$file"; then
    px=$work/$name.posix
    run_session "$file" "$px" timeout 300 "$posix"
    [ "$(cat "$px.rc")" = 0 ] || fail "$name: garnock exit status $(cat "$px.rc")"
    normalize "$px.stdout" >"$px.out"
    normalize "$px.stderr" >"$px.err"
    diff -u "$px.out" "$win.out" >"$work/$name.diff" || fail "$name: standard output differs from the POSIX build ($work/$name.diff)"
    diff -u "$px.err" "$win.err" >"$work/$name.err.diff" || fail "$name: standard error differs from the POSIX build ($work/$name.err.diff)"
  fi

  moves=$(sed -n 's/^#legal-reply //p' "$file")
  if [ -n "$moves" ]; then
    reply=$(grep -E '^move ' "$win.out" | tail -n 1 | cut -d' ' -f2 || true)
    if [ -z "$reply" ]; then
      fail "$name: no move line to check"
    else
      # The reference build plays the moves in force mode; a legal reply passes the turn back.
      check=$(printf 'xboard\nnew\nforce\n%s\nfen\nquit\n' "$(printf 'usermove %s\n' $moves "$reply")" |
        timeout 60 "$posix" 2>&1 | grep -E '^[^ ]+ [wb] [^ ]+ [^ ]+ [0-9]+ [0-9]+$' | tail -n 1 || true)
      plies=$(( $(echo $moves | wc -w) + 1 ))
      want=$([ $((plies % 2)) = 0 ] && echo w || echo b)
      [ "$(echo "$check" | cut -d' ' -f2)" = "$want" ] ||
        fail "$name: the reply 'move $reply' is not legal after $moves (position: ${check:-none})"
    fi
  fi
  check_end
done

wineserver -w 2>/dev/null || true
summary
