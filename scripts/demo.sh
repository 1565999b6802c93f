#!/usr/bin/env bash
# The demo: installs what is missing, builds the module, the JavaScript runtime's host and
# the stand-in connectivity service (plain configuration, showing Ninja's progress), and runs
# a whole accessory session in Node.js against the service in real time
# (demo/accessory_session.js). QUOR_SIM_FAIL, when set, makes the service fail calls as it
# says. Exit code: the session's (0 when every step went as expected, 1 when one did not), or
# the failed command's when installing or building fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=build/plain
jobs=${JOBS:-$(nproc)}  # JOBS=n limits the build jobs
echo "building the module, the host and the stand-in service in $build ($jobs jobs)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ -DQUOR_SANITIZE= >/dev/null
cmake --build "$build" -j "$jobs" --target QuorClientTurboModule vantorscript_host connectivity_control
export VANTORSCRIPT_HOST=$PWD/$build/platform/vantorscript/vantorscript_host.node
export VANTORSCRIPT_MODULE=$PWD/$build/src/libQuorClientTurboModule.so
export VANTORSCRIPT_PRELOAD=$PWD/$build/platform/connectivity/libconnectivity_service.so
export CONNECTIVITY_CONTROL=$PWD/$build/platform/connectivity/connectivity_control.node
export QUOR_SIM_SCENARIO=realtime
export OZMI_STUB_LOG_FILE=$PWD/$build/demo-log.txt  # the module's log lines, for the curious
: > "$OZMI_STUB_LOG_FILE"
echo
exec node demo/accessory_session.js
