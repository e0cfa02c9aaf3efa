#!/bin/sh
# Writes the demo's sounds into demo/Sound: a looping tune (Ogg Vorbis), a click and a voice (WAV).
set -eu
cd "$(dirname "$0")/../Sound"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Eight notes of a simple tune, twice, with a soft fifth below: 8 seconds that loop cleanly.
notes="C4 E4 G4 C5 B4 G4 E4 D4"
i=0
for n in $notes $notes; do
  sox -q -n -r 44100 -c 2 -b 16 "$tmp/n$(printf %02d $i).wav" synth 0.5 pluck "$n" synth 0.5 sine mix "$n-7" fade 0.01 0.5 0.1 vol 0.5
  i=$((i + 1))
done
sox -q "$tmp"/n*.wav "$tmp/bgm01.wav"
oggenc -Q -q 2 -o bgm01.ogg "$tmp/bgm01.wav"
sox -q -n -r 22050 -c 1 -b 16 -t wavpcm SEclick.WAV synth 0.06 square 1200 fade 0 0.06 0.05 vol 0.4
sox -q -n -r 22050 -c 1 -b 16 -t wavpcm SEok.WAV synth 0.12 sine 880:1320 fade 0 0.12 0.08 vol 0.4
sox -q -n -r 22050 -c 1 -b 16 -t wavpcm SEcancel.WAV synth 0.12 sine 660:440 fade 0 0.12 0.08 vol 0.4
sox -q -n -r 22050 -c 1 -b 16 -t wavpcm SEcmove.WAV synth 0.04 sine 1000 fade 0 0.04 0.03 vol 0.3
# A voice stand-in: a short rising and falling hum.
sox -q -n -r 22050 -c 1 -b 16 -t wavpcm voice01.WAV synth 1.2 sine 180:260 synth 1.2 sine amod 6 fade 0.05 1.2 0.3 vol 0.5
