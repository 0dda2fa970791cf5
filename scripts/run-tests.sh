#!/usr/bin/env bash
# Sets up a Debian 12 machine, checks the formatting, builds everything and
# runs every test: the fuzz targets for a bounded time, the whole suite on
# the release build (display tests under Xvfb), then the tests that need no
# display (the offscreen drawing ones too) on the sanitizer build, with leak
# detection on.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

# Every C++ file laid out as the project's .clang-format says.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
# No folder includes a header of a higher layer (docs/architecture.md).
python3 scripts/check-layers.py
# No two modules of platform/ or shell/ include each other, even around a circle.
python3 scripts/check-include-cycles.py platform shell
scripts/build.sh release
scripts/build.sh sanitize

# The pack decoder, the Moon picture reader, the store parser and the city
# file loader against damaged input (libFuzzer), each for a bounded time.
scripts/fuzz.sh 15

export CTEST_OUTPUT_ON_FAILURE=1
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    ctest --test-dir build -j "$(nproc)" --timeout 300
ctest --test-dir build-sanitize -L 'unit|gl' -j "$(nproc)" --timeout 300
