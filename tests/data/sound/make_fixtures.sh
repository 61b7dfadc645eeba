#!/usr/bin/env bash
# Makes the sound files of the OpenAL output's loading test and benchmark (sox,
# vorbis-tools). Kept in the repository, so the tests need neither.
set -euo pipefail
cd "$(dirname "$0")"
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
sox -n -r 22050 -c 1 -b 16 "$tmp/tone.wav" synth 1 sine 440 vol 0.3
sox "$tmp/tone.wav" -C 0 loop_points.ogg
vorbiscomment -w -t LOOP_START=1000 -t LOOP_END=20000 loop_points.ogg
# Ten seconds of a sweep, for the loading benchmark.
sox -n -r 44100 -c 1 -b 16 "$tmp/sweep.wav" synth 10 sine 300-900 vol 0.3
sox "$tmp/sweep.wav" -C 0 sweep_10s.ogg
