"""Writes a floatmere-sim scenario of many PiP openings and drags, for
measuring the runner's speed and memory: python3 bench/load_scenario.py N."""
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
print("pref didShowWelcome = true")
print("trust true")
print("launch")
cx, cy = 1160, 690  # centre of the first window, which opens where it is
for i in range(1, n + 1):
    # Open a window (it glides to where the last one was left), drag it to a
    # new place, close it.
    print("pip open 1000 600 320 180 from 600 300 640 360 over 0.5")
    print("wait 1.7")
    dx, dy = (-300, -200) if i % 2 else (300, 200)
    print(f"mouse down {cx} {cy}")
    for step in range(1, 6):
        print(f"mouse drag {cx + dx * step / 5} {cy + dy * step / 5}")
    cx, cy = cx + dx, cy + dy
    print(f"mouse up {cx} {cy}")
    print(f"pip close {i}")
    print("wait 0.5")
print(f'expect log count "drag ended" {n}')
print(f'expect log count "opening done after" {n}')
