#!/usr/bin/env bash
# Configures and builds one build tree.
#   scripts/build.sh release   -> build/release (the application)
#   scripts/build.sh test      -> build/test    (tests and benchmarks, ASan + UBSan)
#   scripts/build.sh tsan      -> build/tsan    (tests under ThreadSanitizer)
# Targets named after the flavour are built alone: scripts/build.sh tsan SearchTests
set -euo pipefail
cd "$(dirname "$0")/.."

flavour="${1:-release}"
shift || true
targets=()
for target in "$@"; do targets+=(--target "$target"); done
jobs="$(nproc 2>/dev/null || echo 2)"
case "$flavour" in
  release) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVELO_BUILD_TESTS=OFF) ;;
  test)    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVELO_SANITIZE=ON) ;;
  tsan)    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVELO_TSAN=ON) ;;
  *) echo "unknown build flavour: $flavour" >&2; exit 2 ;;
esac

generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "build/$flavour/CMakeCache.txt" ]; then
  cmake -S . -B "build/$flavour" "${generator[@]}" "${options[@]}" >/dev/null
else
  cmake -S . -B "build/$flavour" "${options[@]}" >/dev/null
fi
cmake --build "build/$flavour" --parallel "$jobs" "${targets[@]}"
