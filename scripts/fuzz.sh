#!/usr/bin/env bash
# Fuzzes one target of tests/fuzz with libFuzzer for a while:
#   scripts/fuzz.sh TARGET SECONDS      e.g. scripts/fuzz.sh MemoRoundTripFuzzer 60
# Builds the target with clang (-fsanitize=fuzzer,address,undefined) in build/fuzz, runs it
# over build/fuzz/corpus/TARGET (seeded from tests/fuzz/corpus/TARGET, kept between runs)
# and writes every crash, hang or broken property to build/fuzz/crashes. Exits non-zero
# when it finds one. A reproducer worth keeping goes into tests/fuzz/corpus/TARGET, where
# the normal test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS (targets: $(cd tests/fuzz && ls ./*Fuzzer.cpp | sed 's|^\./||; s|\.cpp$||' | tr '\n' ' '))" >&2
  exit 2
fi
target="$1"
seconds="$2"
if [ ! -f "tests/fuzz/$target.cpp" ]; then
  echo "unknown fuzz target: $target" >&2
  exit 2
fi

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is not installed; run scripts/install-deps.sh" >&2
  exit 1
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char *, unsigned long) { return 0; }\n' > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  echo "clang's libFuzzer runtime (libclang_rt.fuzzer) is missing; run scripts/install-deps.sh" >&2
  exit 1
fi

build=build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  generator=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  CC=clang CXX=clang++ cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZAVELO_SANITIZE=ON -DZAVELO_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target "$target" --parallel "$(nproc 2>/dev/null || echo 2)"

corpus="$build/corpus/$target"
mkdir -p "$corpus" "$build/crashes"
cp -n "tests/fuzz/corpus/$target"/* "$corpus/"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$build/tests/fuzz/$target" "$corpus" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$build/crashes/$target-"
