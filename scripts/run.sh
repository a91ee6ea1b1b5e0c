#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts the planner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVX_BUILD_TESTS=OFF -DKVX_BUILD_BENCH=OFF
# Only what the planner needs to run: the program with its plug-ins, the
# builder it starts, the files beside it, the two sample tools below, and
# the scripted simulator (build/tools/simserver) to try the link without one.
cmake --build build -j"$(nproc)" --target kvx mksample kvxmkdb simserver
# Sample navigation data (not for navigation): the sample scenery is written
# and scanned into startup.kvx4 and magvar.db in the data folder, each only
# when it is missing there.
build/tools/mksample data/sample/airports.csv data/sample/WMM2025.COF build/sample
build/tools/kvxmkdb --startup build/sample
exec build/bin/kvx "$@"
