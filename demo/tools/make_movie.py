#!/usr/bin/env python3
"""Writes the demo's movie, demo/Movie/sunrise.avi: three seconds of a sun rising over the hills with a
soft chord, MPEG-4 video and PCM sound in an AVI file. Needs the ffmpeg command (deps/debian.txt); the
frames are drawn here and piped in, so the result depends only on this script and the encoder."""
import math
import os
import subprocess

W, H, FPS, SECONDS = 320, 240, 15, 3


def frame(t):
    """The picture at t (0 to 1) as RGB bytes."""
    rows = bytearray()
    sun_y = 200 - 150 * t
    for y in range(H):
        glow = max(0.0, 1.0 - y / H)
        sky = (int(40 + 180 * t * glow), int(30 + 120 * t * glow), int(80 + 90 * t))
        for x in range(W):
            h = 175 + 18 * math.sin(x / 29.0) + 8 * math.sin(x / 11.0)
            if y > h:
                rows += bytes((20, int(60 + 60 * t), 30))
            elif (x - 160) ** 2 + (y - sun_y) ** 2 < 24 ** 2:
                rows += bytes((255, int(200 + 40 * t), int(90 + 80 * t)))
            else:
                rows += bytes(sky)
    return bytes(rows)


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Movie")
    os.makedirs(out_dir, exist_ok=True)
    out = os.path.join(out_dir, "sunrise.avi")
    n = FPS * SECONDS
    cmd = ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{W}x{H}", "-r", str(FPS),
           "-i", "-", "-f", "lavfi", "-i", f"sine=frequency=262:duration={SECONDS}:sample_rate=22050",
           "-f", "lavfi", "-i", f"sine=frequency=330:duration={SECONDS}:sample_rate=22050",
           "-filter_complex", "[1:a][2:a]amix=inputs=2,afade=t=in:d=0.5,afade=t=out:st=2.3:d=0.7[a]",
           "-map", "0:v", "-map", "[a]", "-c:v", "mpeg4", "-q:v", "6", "-c:a", "pcm_s16le", "-ac", "1",
           "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", out]
    with subprocess.Popen(cmd, stdin=subprocess.PIPE) as p:
        for i in range(n):
            p.stdin.write(frame(i / (n - 1)))
        p.stdin.close()
        if p.wait() != 0:
            raise SystemExit("ffmpeg failed")


if __name__ == "__main__":
    main()
