#!/bin/sh
# Usage: starts-without-session-bus.sh LORVANE
# Starts the program with a session bus address where there is none, in a home of its own, until
# its window is first painted and what waits for that (joining the bus, opening the MIDI input) is
# done: it must start as ever, without a word about the bus, and say at most one line about the
# MIDI input being off.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  DBUS_SESSION_BUS_ADDRESS=unix:path=$home/no-bus LORVANE_STARTUP_PROBE=settled \
  timeout 60 "$1" >"$home/out" 2>"$home/err"
status=$?
cat "$home/out" "$home/err"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
grep -qx first-paint "$home/out" || { echo "the window was never painted"; exit 1; }
! grep -qi 'bus' "$home/err" || { echo "the missing session bus was complained about"; exit 1; }
[ "$(grep -ci 'midi' "$home/err")" -le 1 ] || { echo "more than one line about MIDI"; exit 1; }
