#!/usr/bin/env bash
# Installs what Zavelo needs, runs the tests of concurrent code under ThreadSanitizer, then
# builds every test suite, fuzz target and benchmark with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs all tests, each fuzz target replaying its seed corpus
# (the summary of that run closes the output).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen

# Only the suites that hold "Concurrency" tests are built with ThreadSanitizer, and only
# those tests run there.
tsan_suites=(SearchTests)
bash scripts/build.sh tsan "${tsan_suites[@]}"
for suite in "${tsan_suites[@]}"; do
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}" "build/tsan/tests/$suite" --gtest_filter='*Concurrency*'
done

bash scripts/build.sh test

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd build/test
# The key store tests need a Secret Service: a private session bus and keyring, never the user's.
bash ../../scripts/with-secret-service.sh \
  ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)"
