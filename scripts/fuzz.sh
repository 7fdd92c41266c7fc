#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz (clang++, address and undefined-behaviour
# sanitizers) in build/fuzz and runs them on their seed corpora.
#
#   scripts/fuzz.sh --ci                 every target for 20 s, all at once; fails on any finding
#   scripts/fuzz.sh --time 3600 fen san  the named targets for an hour each
#   scripts/fuzz.sh --runs 10000000      every target for ten million executions
#   scripts/fuzz.sh --build              build only
#
# Options: --time S, --runs N, --jobs J (targets at once, 1 to 8; default 4, 8 with --ci),
# --logs DIR (where each target's log goes; default build/fuzz/logs), --build, --no-build
# (run the targets as last built), --ci. With both --time and --runs, the first reached ends a run.
# Targets: tokenize fen coord san pgn session epd level book (default: all).
# A finding leaves its input in build/fuzz/artifacts/<target>/; replay it with
#   build/fuzz/fuzz_<target> build/fuzz/artifacts/<target>/crash-...
# The corpus grown by a run stays in build/fuzz/corpus/<target>/ for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

time_s=""
runs=""
jobs=""
logs=build/fuzz/logs
ci=0
build_only=0
no_build=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) time_s=20; ci=1 ;;
    --time) time_s=$2; shift ;;
    --runs) runs=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --logs) logs=$2; shift ;;
    --build) build_only=1 ;;
    --no-build) no_build=1 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
[ -n "$jobs" ] || { [ "$ci" = 1 ] && jobs=8 || jobs=4; }
[ "$jobs" -ge 1 ] && [ "$jobs" -le 8 ] || { echo "fuzz.sh: --jobs must be 1 to 8" >&2; exit 2; }
[ ${#targets[@]} -gt 0 ] || targets=(tokenize fen coord san pgn session epd level book)
[ -n "$time_s$runs" ] || time_s=60

# libFuzzer's runtime comes in the compiler-rt package, which clang only recommends.
bash scripts/setup.sh build fuzz
dir=build/fuzz
if [ "$no_build" = 0 ]; then
  cmake -S tests/fuzz -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Fuzz >/dev/null
  names=()
  for t in "${targets[@]}"; do names+=("fuzz_$t"); done
  cmake --build "$dir" -j4 --target "${names[@]}"
fi
[ "$build_only" = 1 ] && exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local t=$1
  local corpus=$dir/corpus/$t artifacts=$dir/artifacts/$t log=$logs/$t.log
  mkdir -p "$corpus" "$artifacts" "$logs" "$dir/work/$t"
  local max_len=4096
  case $t in session|tokenize) max_len=9000 ;; esac
  local limit=()
  [ -n "$time_s" ] && limit+=(-max_total_time="$time_s")
  [ -n "$runs" ] && limit+=(-runs="$runs")
  # Each target runs in a directory of its own: DUMPPGN reads all.pgn from there.
  local rc=0
  (cd "$dir/work/$t" && "$root/$dir/fuzz_$t" "${limit[@]}" -timeout=20 -max_len=$max_len \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$root/$artifacts/" \
      "$root/$corpus" "$root/tests/fuzz/corpus/$t") >"$log" 2>&1 || rc=$?
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if [ $rc -eq 0 ]; then
    echo "fuzz $t: ok, ${execs:-?} executions"
  else
    echo "fuzz $t: FAILED (exit $rc), ${execs:-?} executions; log $log" >&2
    grep -E 'ERROR|runtime error|Assertion|fuzz check failed|Test unit written|SUMMARY' "$log" | head -20 >&2 || true
  fi
  return $rc
}

failed=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || failed=1; done
  run_one "$t" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
if [ $failed -ne 0 ]; then
  echo "fuzz: findings above" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets, no findings"
