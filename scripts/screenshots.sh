#!/usr/bin/env bash
# Takes the README's pictures of the planner under Xvfb: builds the release
# configuration (as scripts/run.sh does), makes the sample database in a
# scratch data folder and runs tools/screens, which plans a flight and saves
# one picture per projection, the profile window and a page of the printed
# plan into docs/screenshots/, then tools/dbscreens, which pictures the
# database window and the navaid panels, then tools/lbscreens (the logbook),
# tools/wizscreens (the database builder) and tools/simscreens (the
# simulator link and its panel).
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
xvfb-run -a -s "-screen 0 1280x860x24" build/tools/screens/screens docs/screenshots ActionSpherical ActionMercator Profile PlanPage PlanEditing

# The navaid panels read the airport's procedure file: a made-up one for
# KSEA (fictional, not for navigation) in a program folder of links to build/bin.
cp -rs "$PWD/build/bin/." "$scratch/bin"
mkdir -p "$scratch/bin/dpstar"
# A link to the sample KSEA.xml goes first: writing through it would change the build's copy.
rm -f "$scratch/bin/dpstar/KSEA.xml"
cat > "$scratch/bin/dpstar/KSEA.xml" <<'XML'
<?xml version="1.0"?>
<DPSTAR>
  <DP description="KORV1">
    <WAYPOINT kind="V" freq="116800000" id="KVX" name="Korvex" lat="256149000" lon="-660474000" alt="2000" speed="200"/>
    <WAYPOINT kind="I" freq="0" id="KRVAA" name="KRVAA" lat="256770000" lon="-660690000" alt="4000" speed="210"/>
    <TRANSITION Description="NORTH">
      <WAYPOINT kind="I" freq="0" id="KRVAB" name="KRVAB" lat="258120000" lon="-660960000" alt="9000" speed="250"/>
    </TRANSITION>
  </DP>
  <STAR description="KORV2">
    <WAYPOINT kind="I" freq="0" id="KRVAC" name="KRVAC" lat="254880000" lon="-658260000" alt="12000" speed="250"/>
    <WAYPOINT kind="I" freq="0" id="KRVAD" name="KRVAD" lat="255690000" lon="-659340000" alt="8000" speed="230"/>
  </STAR>
  <APPROACH description="RNAV 35L">
    <WAYPOINT kind="I" freq="0" id="KRVAE" name="KRVAE" lat="257310000" lon="-660420000" alt="3000" speed="180"/>
  </APPROACH>
</DPSTAR>
XML
KVX_PROGRAM_DIR="$scratch/bin" xvfb-run -a -s "-screen 0 1280x860x24" build/tools/screens/dbscreens docs/screenshots

# The logbook's pictures: a made-up pilot in a data folder of its own.
mkdir -p "$scratch/lbdata"
KVX_DATA_DIR="$scratch/lbdata" xvfb-run -a -s "-screen 0 1280x860x24" build/tools/screens/lbscreens docs/screenshots

# The database builder's pictures: the sample as an FSX installed under Wine.
mkdir -p "$scratch/wizdata"
KVX_DATA_DIR="$scratch/wizdata" xvfb-run -a -s "-screen 0 1280x860x24" build/tools/screens/wizscreens docs/screenshots "$scratch/sample"

# The simulator link: the scripted simulator serves its aircraft near Seattle
# while simscreens switches the link on and shows the in-flight panel.
build/tools/simserver >/dev/null &
simserver=$!
sleep 1
status=0
xvfb-run -a -s "-screen 0 1280x860x24" build/tools/screens/simscreens docs/screenshots || status=$?
kill "$simserver"
exit "$status"
