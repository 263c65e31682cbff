#!/usr/bin/env bash
# Installs what Zavelo needs, builds every test suite and benchmark with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh test

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd build/test
# The key store tests need a Secret Service: a private session bus and keyring, never the user's.
bash ../../scripts/with-secret-service.sh \
  ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)"
