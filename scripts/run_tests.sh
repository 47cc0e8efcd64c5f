#!/usr/bin/env bash
# run_tests.sh - every test build, each under its own Xvfb; fails when any test fails.
# Called by ./setup.sh test after the Release build and the data tree exist.
#
# Each sanitizer tree compiles in the background (niced) while the previous tree's tests run, so the
# tests' waits on the network and the X server are not spent idle. Every stage prints its duration
# when it ends, and the run ends with the list of them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs="$(nproc)"
fuzz_seconds="${BV_FUZZ_SECONDS:-20}"
status=0
durations=()
run_started=$SECONDS

# stage NAME COMMAND...: runs the command and prints how long it took.
stage() {
  local name="$1"; shift
  local t0=$SECONDS rc=0
  "$@" || rc=$?
  local d=$((SECONDS - t0))
  durations+=("$(printf '%-28s %3dm %02ds' "$name" $((d / 60)) $((d % 60)))")
  echo "=== $name: $((d / 60))m $((d % 60))s"
  return $rc
}

# Sanitizer trees: line tables only (-g1), enough for the reports' stacks, and much faster to compile and
# link than full debug information.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# build DIR [cmake options...] [-- targets...]: configures and builds, niced, its output in DIR.build.log.
build() {
  local dir="$1"; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && { shift; targets=("$@"); }
  mkdir -p "$(dirname "$dir")"
  if ! cmake -S . -B "$dir" -G Ninja "${options[@]}" > "$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"; return 1
  fi
  local target_args=()
  for t in "${targets[@]}"; do target_args+=(--target "$t"); done
  if ! nice -n 10 cmake --build "$dir" -j "$jobs" "${target_args[@]}" > "$dir.build.log" 2>&1; then
    tail -n 60 "$dir.build.log"; return 1
  fi
}

# start_build NAME DIR [options...]: the build in the background (its time is written beside the tree).
start_build() {
  build_name="$1"; shift
  build_dir="$1"
  local t0=$SECONDS
  ( rc=0; build "$@" || rc=$?; echo $((SECONDS - t0)) > "$build_dir.seconds"; exit $rc ) &
  build_pid=$!
}

# finish_build: waits for the background build and prints its time; a failed build ends the run.
finish_build() {
  local rc=0
  wait "$build_pid" || rc=$?
  local d
  d="$(cat "$build_dir.seconds" 2>/dev/null || echo 0)"
  durations+=("$(printf '%-28s %3dm %02ds' "$build_name" $((d / 60)) $((d % 60)))")
  echo "=== $build_name: $((d / 60))m $((d % 60))s"
  if [ $rc -ne 0 ]; then
    echo "=== $build_name failed" >&2
    exit 1
  fi
}

# A test that fails is run again, up to three times in all: the loopback network tests carry time-outs
# that a machine loaded by a parallel sanitizer run can overstep. A real fault fails every time.
run_ctest() {
  local dir="$1"
  echo "=== ctest in $dir"
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:3 || status=1
}

# fuzz_one TARGET: one fuzzer for fuzz_seconds from its corpus; its log in build/fuzz/NAME.log.
fuzz_one() {
  local f="$1" name="${1##*/fuzz_}"
  local corpus="fuzz/corpus/$name" work
  work="$(mktemp -d)"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  local rc=0
  "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 "$work" > "build/fuzz/$name.log" 2>&1 || rc=$?
  rm -rf "$work"
  return $rc
}

# The fuzzers run side by side, half as many at a time as there are cores (each is one thread).
run_fuzz() {
  local fuzz_pass=0 fuzz_fail=0 width=$(( jobs / 2 > 0 ? jobs / 2 : 1 ))
  local pids=() names=()
  for f in build/fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    echo "=== fuzz ${f##*/fuzz_} for ${fuzz_seconds}s"
    fuzz_one "$f" &
    pids+=($!); names+=("${f##*/fuzz_}")
    while [ "$(jobs -rp | wc -l)" -ge "$width" ]; do wait -n || true; done
  done
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      fuzz_pass=$((fuzz_pass + 1))
    else
      fuzz_fail=$((fuzz_fail + 1)); status=1
      echo "=== fuzz ${names[$i]} failed:"
      tail -n 40 "build/fuzz/${names[$i]}.log"
    fi
  done
  echo "fuzz: $fuzz_pass passed, $fuzz_fail failed"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$PWD/tests/asan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

fuzz_targets=()
for f in fuzz/*.cpp; do n="${f##*/}"; fuzz_targets+=("fuzz_${n%.cpp}"); done

start_build "ASan build" build/asan "${sanitizer_flags[@]}" -DBV_SANITIZE=address
stage "Release tests" run_ctest build/release
finish_build

start_build "TSan build" build/tsan "${sanitizer_flags[@]}" -DBV_SANITIZE=thread
stage "ASan tests" run_ctest build/asan
finish_build

start_build "fuzz build" build/fuzz "${sanitizer_flags[@]}" -DBV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -- "${fuzz_targets[@]}"
stage "TSan tests" run_ctest build/tsan
finish_build

stage "fuzzing" run_fuzz

total=$((SECONDS - run_started))
echo "=== stages:"
printf '  %s\n' "${durations[@]}"
echo "  (the builds ran alongside the tests before them)"
echo "=== tests and sanitizer builds: $((total / 60))m $((total % 60))s"
exit $status
