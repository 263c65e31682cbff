#!/usr/bin/env bash
# Installs what Zavelo needs, runs the tests of concurrent code under ThreadSanitizer (built
# with clang), then builds every test suite, fuzz target and benchmark with GCC,
# AddressSanitizer and UndefinedBehaviorSanitizer, checks that each of their files compiles
# on its own, and runs all tests, each fuzz target replaying its seed corpus. Both builds
# treat warnings as errors. The time each stage took closes the output, also when a stage
# fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# Wall-clock and processor seconds (user + system, this shell's children) per stage.
stage_times="$(mktemp)"
report_stage_times() {
  echo
  echo "Stage times (seconds):"
  awk -F '\t' '{ printf "  %-13s %8.1f wall %8.1f processor\n", $1, $2, $3 + $4 }' "$stage_times"
  rm -f "$stage_times"
}
trap report_stage_times EXIT
stage() {
  local TIMEFORMAT="$1"$'\t%R\t%U\t%S'
  shift
  { time "$@" 2>&3; } 3>&2 2>>"$stage_times"
}

stage install bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
# The diagram tests start the web engine, which refuses to run as root with its sandbox on.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

# The tests of concurrent code run under ThreadSanitizer, built alone as one suite (its
# files, and what it leaves out, are in tests/CMakeLists.txt). The suppressions cover
# hand-overs made inside Qt's own, uninstrumented code (futures).
stage "tsan build" bash scripts/build.sh tsan ConcurrencyTests
# The suppressions match function names, which ThreadSanitizer learns from llvm-symbolizer
# (Debian's llvm package): without it every suppression misses, and Qt's own hand-overs
# would be reported as races in our code.
run_tsan_tests() {
  local symbolizer
  symbolizer="$(command -v llvm-symbolizer || true)"
  if [ -z "$symbolizer" ]; then
    echo "tsan tests: llvm-symbolizer not found (install Debian's llvm package); without it no suppression in scripts/tsan.supp applies" >&2
    return 1
  fi
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 suppressions=$PWD/scripts/tsan.supp} external_symbolizer_path=$symbolizer" \
    build/tsan/tests/ConcurrencyTests
}
stage "tsan tests" run_tsan_tests

stage "test build" bash scripts/build.sh test
# The test build compiles each target's files in batches, where a file that lacks an include
# compiles when an earlier file of its batch has it; a plain build would fail on it. Each
# file after the first of its batch is compiled once more on its own, for syntax only. An
# include goes missing with a change to the file or to a header it relied on, so the files the
# last 30 commits concern are checked (all of them take about 18 minutes on two cores; without
# that history, in a shallow clone, all are checked).
include_check() {
  local scope=()
  if [ "$(git rev-parse --is-shallow-repository 2>/dev/null)" = false ]; then
    git log -n 30 --name-only --format= >"$changed_files"
    scope=(--changed "$changed_files")
  fi
  build/test/tools/zavelo-include-check --build build/test --jobs "$(nproc 2>/dev/null || echo 2)" "${scope[@]}"
}
changed_files="$(mktemp)"
stage "include check" include_check
rm -f "$changed_files"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The key store tests need a Secret Service: a private session bus and keyring, never the user's.
# The voice recorder tests need a sound server: a private PulseAudio with a null sink.
run_tests() {
  (cd build/test && bash ../../scripts/with-secret-service.sh bash ../../scripts/with-audio-server.sh \
    ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)")
}
stage tests run_tests
