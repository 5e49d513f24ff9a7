#!/usr/bin/env bash
# Builds the program if needed and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target QuollBrowser
exec build/release/shell/QuollBrowser "$@"
