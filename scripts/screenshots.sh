#!/usr/bin/env bash
# Takes the README's pictures of the planner under Xvfb: builds the release
# configuration (as scripts/run.sh does), makes the sample database in a
# scratch data folder and runs tools/screens, which plans a flight and saves
# one picture per projection into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVX_BUILD_TESTS=OFF -DKVX_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export KVX_DATA_DIR="$scratch/data" KVX_PROGRAM_DIR="$PWD/build/bin"
mkdir -p "$KVX_DATA_DIR" docs/screenshots
build/tools/mksample data/sample/airports.csv data/sample/WMM2025.COF "$scratch/sample" >/dev/null
build/tools/kvxmkdb --startup "$scratch/sample" >/dev/null
xvfb-run -a -s "-screen 0 1280x860x24" build/tools/screens/screens docs/screenshots ActionSpherical ActionMercator
