#!/usr/bin/env bash
# Seeded random drivers for what reaches the game from outside: saved files and rows, --set
# values, command-line pieces, the deployment settings, and walks through every scene's buttons.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [SEEDS]     (default: 60 s, seeds 1 2 3)
# Builds the sanitizer build (build-asan) and runs every target on every seed there, so a crash,
# a sanitizer report or a lost value fails the run. ./test runs a short smoke of the same driver.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
seeds=${2:-"1 2 3"}
export SDL_AUDIODRIVER=dummy
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCURBSIDE_SANITIZE=ON -DCURBSIDE_BENCH=OFF -DCURBSIDE_RENDER=OFF >/dev/null
cmake --build build-asan -j"$(nproc)" --target curbside_fuzz
status=0
for seed in $seeds; do
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        build-asan/tests/curbside_fuzz --seed "$seed" --seconds "$seconds" || status=$?
done
exit "$status"
