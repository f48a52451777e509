#!/usr/bin/env bash
# Builds everything and runs every test: the unit and GUI tests and each
# benchmark once under AddressSanitizer and UndefinedBehaviorSanitizer, then
# each fuzz target briefly.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
jobs="$(nproc)"

build="$root/build-test"
# Line tables are enough for sanitizer and fuzzer stack traces, and full
# debug information costs a quarter of the build.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
# The benchmarks are built here too and run as tests, each once at its
# smallest size, for the checks they make of their own results.
cmake -S "$root" -B "$build" -G Ninja "${flags[@]}" -DRD_SANITIZE=ON -DRD_BENCH=ON -DRD_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 600)

if compgen -G "$root/fuzz/*.cpp" >/dev/null; then
  fuzzbuild="$root/build-fuzz"
  CC=clang CXX=clang++ cmake -S "$root" -B "$fuzzbuild" -G Ninja "${flags[@]}" -DRD_FUZZ=ON -DRD_BENCH=OFF -DRD_TESTS=OFF -DRD_WERROR=ON >/dev/null
  cmake --build "$fuzzbuild" -j "$jobs" --target fuzzers
  seconds="${RD_FUZZ_SECONDS:-30}"
  # The targets run side by side, each for the full time.
  logs="$(mktemp -d)"
  pids=()
  names=()
  for f in "$fuzzbuild"/fuzz/*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name="$(basename "$f")"
    mkdir -p "$logs/$name.corpus"
    seeds="$root/fuzz/corpus/$name"
    [ -d "$seeds" ] || seeds=""
    echo "fuzzing $name for ${seconds}s"
    "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$logs/$name.corpus" $seeds \
      >"$logs/$name.log" 2>&1 &
    pids+=("$!")
    names+=("$name")
  done
  failed=0
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      tail -60 "$logs/${names[$i]}.log"
      echo "fuzz target ${names[$i]} failed"
      failed=1
    fi
  done
  rm -rf "$logs"
  [ "$failed" -eq 0 ] || exit 1
fi
