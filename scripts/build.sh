#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh release   -> build/release (the application)
#   scripts/build.sh test      -> build/test    (tests and benchmarks, ASan + UBSan, -Werror)
#   scripts/build.sh tsan      -> build/tsan    (tests under ThreadSanitizer, -Werror)
# Targets named after the flavour are built alone: scripts/build.sh tsan SearchTests
set -euo pipefail
cd "$(dirname "$0")/.."

flavour="${1:-release}"
shift || true
targets=()
for target in "$@"; do targets+=(--target "$target"); done
jobs="$(nproc 2>/dev/null || echo 2)"
case "$flavour" in
  release | test | tsan) ;;
  *) echo "unknown build flavour: $flavour" >&2; exit 2 ;;
esac

# Each flavour is a configure preset of CMakePresets.json (Ninja, build/<flavour>).
cmake --preset "$flavour" >/dev/null
cmake --build "build/$flavour" --parallel "$jobs" "${targets[@]}"
