#!/usr/bin/env bash
# The demo: installs what is missing, builds the module, the JavaScript runtime's host and
# the stand-in connectivity service (plain configuration), and runs a whole accessory session
# in Node.js against the service in real time (demo/accessory_session.js).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/plain
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DQUOR_SANITIZE= >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target QuorClientTurboModule vantorscript_host connectivity_control >/dev/null
export VANTORSCRIPT_HOST=$PWD/$build/platform/vantorscript/vantorscript_host.node
export VANTORSCRIPT_MODULE=$PWD/$build/src/libQuorClientTurboModule.so
export VANTORSCRIPT_PRELOAD=$PWD/$build/platform/connectivity/libconnectivity_service.so
export CONNECTIVITY_CONTROL=$PWD/$build/platform/connectivity/connectivity_control.node
export QUOR_SIM_SCENARIO=realtime
export OZMI_STUB_LOG_FILE=$PWD/$build/demo-log.txt  # the module's log lines, for the curious
: > "$OZMI_STUB_LOG_FILE"
unset QUOR_SIM_FAIL
exec node demo/accessory_session.js
