#!/usr/bin/env bash
# Makes the tagged sound files of the music library's loop-tag tests (sox,
# vorbis-tools, flac). Kept in the repository, so the tests need none of them.
set -euo pipefail
cd "$(dirname "$0")"
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
sox -n -r 22050 -c 1 -b 16 "$tmp/tone.wav" synth 2 sine 440 vol 0.3
sox "$tmp/tone.wav" -C 0 "$tmp/plain.ogg"
cp "$tmp/plain.ogg" untagged.ogg
cp "$tmp/plain.ogg" loop_samples.ogg
vorbiscomment -w -t LOOP_START=44100 -t LOOP_END=88200 loop_samples.ogg
cp "$tmp/plain.ogg" loop_time.ogg
vorbiscomment -w -t LOOP_START=00:00:01.500 loop_time.ogg
cp "$tmp/plain.ogg" loop_length.ogg
vorbiscomment -w -t LOOPSTART=1000 -t LOOPLENGTH=500 loop_length.ogg
sox -n -r 8000 -c 1 -b 16 "$tmp/short.wav" synth 0.25 sine 440 vol 0.3
flac -s -f --no-padding -o loop_length.flac "$tmp/short.wav"
metaflac --dont-use-padding --set-tag=LOOPSTART=1000 --set-tag=LOOPLENGTH=500 loop_length.flac
