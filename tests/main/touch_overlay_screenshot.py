"""The touch overlay in the engine's own frames: the program is started
twice on Freedoom's MAP01 in a 1280 x 720 window (the first run records the
factory layout), and on the second a screenshot shows the eight buttons and
the D-pad at the factory frames, each pixel the control's gray blended over
the scene at the layout's opacity 0.8. The X server has no touch screen,
where the overlay waits for a first touch: SDL reports the mouse as a
finger (SDL_MOUSE_TOUCH_EVENTS), and a click on the aim area, the right
half, shows it. A key press then hides the overlay; the second screenshot
gives the scene below it.

Usage: touch_overlay_screenshot.py <velmor>; runs inside an X server (the
CTest entry starts one). Exit 77 (skipped) without Freedoom or xdotool."""

import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

WAD = "/usr/share/games/doom/freedoom2.wad"
WIDTH, HEIGHT = 1280, 720
# The factory layout's frames on a 1280 x 720 window (x, y, side).
BUTTONS = [(1140, 500, 80), (1140, 420, 80), (1064, 480, 80), (988, 468, 80), (1036, 392, 80),
           (48, 484, 80), (144, 484, 80), (206, 392, 80)]
DPAD = (60, 342, 150)
OPACITY = 0.8
GRAY = 0.5 * 255


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def pixel(image, x, y):
    _, _, channels, rows = image
    return tuple(rows[y][x * channels:x * channels + 3])


def run(program, home, commands, press_key=False):
    env = dict(os.environ, HOME=home, VELMOR_SCREEN=f"{WIDTH}x{HEIGHT}", ASAN_OPTIONS="detect_leaks=0",
               SDL_MOUSE_TOUCH_EVENTS="1")
    args = [program, "-iwad", WAD, "-nosound", "-warp", "1", "+" + commands]
    log = open(os.path.join(home, "run.log"), "w")
    process = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT)
    if press_key:
        # The first touch, once the window is there; SDL keeps it until the
        # engine pumps its events.
        found = subprocess.run(["timeout", "300", "xdotool", "search", "--sync", "--onlyvisible", "--name", "Velmor"],
                               capture_output=True, text=True).stdout.split()
        if found:
            subprocess.run(["xdotool", "mousemove", "--window", found[-1], str(WIDTH * 3 // 4), str(HEIGHT // 2),
                            "click", "1"], capture_output=True)
        shots = os.path.join(home, ".local/share/velmor/Screenshots")
        deadline = time.time() + 400
        while time.time() < deadline and not glob.glob(os.path.join(shots, "*.png")) and process.poll() is None:
            time.sleep(0.2)
        time.sleep(0.3)
        windows = subprocess.run(["xdotool", "search", "--name", "."], capture_output=True, text=True).stdout.split()
        if windows:
            subprocess.run(["xdotool", "windowfocus", "--sync", windows[-1]], capture_output=True)
            # Scroll Lock: bound to nothing, so the scene below stays as it
            # was for the comparison; for the overlay a key like any other.
            subprocess.run(["xdotool", "key", "--window", windows[-1], "Scroll_Lock"], capture_output=True)
    return process.wait(timeout=600)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not os.path.exists(WAD) or shutil.which("xdotool") is None:
        print("skipped: needs Freedoom's freedoom2.wad and xdotool")
        return 77
    home = tempfile.mkdtemp(prefix="touch-overlay-")
    try:
        if run(sys.argv[1], home, "wait 35; quit") != 0:
            print("the first run failed")
            return 1
        # The key is pressed from outside once the first picture is there;
        # eight seconds leave a loaded machine time to deliver it.
        code = run(sys.argv[1], home, "wait 35; screenshot; wait 280; screenshot; wait 5; quit", press_key=True)
        shots = sorted(glob.glob(os.path.join(home, ".local/share/velmor/Screenshots/*.png")))
        if code != 0 or len(shots) != 2:
            print(f"the second run ended with {code} and {len(shots)} screenshots")
            print(open(os.path.join(home, "run.log")).read()[-1500:])
            return 1
        overlay, scene = read_png(shots[0]), read_png(shots[1])
        if overlay[:2] != (WIDTH, HEIGHT):
            print(f"screenshot of {overlay[:2]}, not {WIDTH} x {HEIGHT}")
            return 1
        # Below each label, inside the circle; the D-pad's upper arm.
        points = [(x + side // 2, y + side // 2 + 26) for x, y, side in BUTTONS]
        points.append((DPAD[0] + DPAD[2] // 2, DPAD[1] + DPAD[2] // 6))
        failures = 0
        # With the overlay still there after the key, both pictures would
        # agree at the controls.
        same = sum(all(abs(a - b) <= 8 for a, b in zip(pixel(overlay, x, y), pixel(scene, x, y))) for x, y in points)
        if same > len(points) // 2:
            print(f"the overlay still shows after a key press ({same} of {len(points)} controls unchanged)")
            return 1
        for x, y in points:
            shown, below = pixel(overlay, x, y), pixel(scene, x, y)
            expected = tuple(OPACITY * GRAY + (1 - OPACITY) * channel for channel in below)
            if any(abs(a - b) > 8 for a, b in zip(shown, expected)):
                print(f"at {x},{y}: {shown}, expected about {tuple(round(e) for e in expected)} over {below}")
                failures += 1
        if failures:
            return 1
        print(f"{len(points)} controls blend at {OPACITY} over the scene; hidden after a key press")
        return 0
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
