#!/usr/bin/env bash
# The recorded answers of the demo data, made at build time from nothing outside the machine:
# a tone, and speech from espeak-ng, each encoded to AAC in an M4A file as phones record them.
#   make-answer-clips.sh OUT_DIR
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
encode() { ffmpeg -hide_banner -loglevel error -nostdin -y -i "$1" -ac 1 -ar 44100 -c:a aac -b:a 64k "$2"; }

# One second of 440 Hz at half of full scale, with short fades: the clip the playback tests listen for.
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "aevalsrc=0.5*sin(440*2*PI*t):s=44100:d=1" \
  -af "afade=t=in:d=0.02,afade=t=out:st=0.95:d=0.05" "$work/tone.wav"
encode "$work/tone.wav" "$out/tone.m4a"

speak() {  # name voice text
  espeak-ng -v "$2" -s 150 -w "$work/$1.wav" "$3"
  encode "$work/$1.wav" "$out/$1.m4a"
}
speak answer-coffee en-us "I would like an iced americano, please. Less ice, thank you."
speak answer-market en-us "At the market I bought apples, two kinds of kimchi and fresh tofu."
speak answer-weekend en-gb "This weekend I am going hiking with my friends near Seoul."
speak answer-korean ko "안녕하세요. 저는 커피를 좋아해요."
