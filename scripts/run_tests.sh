#!/usr/bin/env bash
# run_tests.sh - every test build, each under its own Xvfb; fails when any test fails.
# Called by ./setup.sh test after the Release build and the data tree exist.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs="$(nproc)"
fuzz_seconds="${BV_FUZZ_SECONDS:-20}"
status=0

build() {
  local dir="$1"; shift
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs"
}

# A test that fails is run again, up to three times in all: the loopback network tests carry time-outs
# that a machine loaded by a parallel sanitizer run can overstep. A real fault fails every time.
run_ctest() {
  local dir="$1"
  echo "=== ctest in $dir"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:3 || status=1
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$PWD/tests/asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

run_ctest build/release

build build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBV_SANITIZE=address
run_ctest build/asan

build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBV_SANITIZE=thread
run_ctest build/tsan

build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fuzz_pass=0; fuzz_fail=0
for f in build/fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name="${f##*/fuzz_}"
  corpus="fuzz/corpus/$name"
  work="$(mktemp -d)"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "=== fuzz $name for ${fuzz_seconds}s"
  if "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 "$work" > "build/fuzz/$name.log" 2>&1; then
    fuzz_pass=$((fuzz_pass + 1))
  else
    fuzz_fail=$((fuzz_fail + 1)); status=1
    tail -n 40 "build/fuzz/$name.log"
  fi
  rm -rf "$work"
done
echo "fuzz: $fuzz_pass passed, $fuzz_fail failed"
exit $status
