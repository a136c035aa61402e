#!/usr/bin/env bash
# Runs one Windows program of the build under Wine with a time limit; CTest's emulator.
# ZEZO_WINE_TIMEOUT (seconds, default 120) bounds the run.
source "$(dirname "$0")/common.sh"
exec timeout -k 5 "${ZEZO_WINE_TIMEOUT:-120}" wine "$@" </dev/null
