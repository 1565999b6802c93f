#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every test: the plain build
# (g++), the AddressSanitizer + UndefinedBehaviorSanitizer build (clang++), and the
# cross-thread tests (CTest label "tsan") in a ThreadSanitizer build (clang++).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=${JOBS:-$(nproc)}  # JOBS=n limits the build and test jobs

run_build() {  # name compiler sanitizer [ctest arguments...]
  local dir=build/$1 cxx=$2 san=$3
  shift 3
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER="$cxx" -DQUOR_SANITIZE="$san" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_build plain g++ ""
run_build asan clang++ address
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} run_build tsan clang++ thread -L tsan
echo "all builds passed"
