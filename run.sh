#!/usr/bin/env bash
# Builds the program if needed and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target QuollBrowser quoll_receiver
exec build/release/shell/QuollBrowser "$@"
