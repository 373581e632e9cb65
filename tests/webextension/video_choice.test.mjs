import assert from "node:assert/strict";
import { test } from "node:test";

import { loadScript } from "./load_script.mjs";

const Choice = loadScript("video_choice.js", "FloatmereVideoChoice");

test("the main video: the playing one, else the largest visible one", () => {
  const video = (playing, visibleArea, available = true) => ({ playing, visibleArea, available });
  const cases = [
    ["no videos", [], -1],
    ["a playing small one beats a paused big one", [video(false, 9000), video(true, 100)], 1],
    ["of several playing, the most visible", [video(true, 100), video(true, 500), video(false, 900)], 1],
    ["a playing one scrolled out of view still counts", [video(false, 0), video(true, 0)], 1],
    ["none playing: the largest visible", [video(false, 200), video(false, 800), video(false, 300)], 1],
    ["none playing and none visible", [video(false, 0), video(false, 0)], -1],
    ["videos that cannot go into PiP never count",
      [video(true, 900, false), video(false, 50), video(false, 800, false)], 1],
    ["the first of equals", [video(false, 400), video(false, 400)], 0],
  ];
  for (const [name, candidates, expected] of cases) assert.equal(Choice.mainVideo(candidates), expected, name);
});

test("the visible area is the part inside the viewport", () => {
  const rect = (left, top, right, bottom) => ({ left, top, right, bottom });
  const cases = [
    ["inside", rect(10, 10, 110, 60), 5000],
    ["cut at the top left", rect(-50, -20, 50, 30), 50 * 30],
    ["cut at the bottom right", rect(700, 500, 900, 700), 100 * 100],
    ["above the viewport", rect(0, -300, 100, -10), 0],
    ["right of the viewport", rect(800, 0, 900, 100), 0],
  ];
  for (const [name, r, expected] of cases) assert.equal(Choice.visibleArea(r, 800, 600), expected, name);
});

test("only videos big enough to matter carry the button", () => {
  assert.equal(Choice.isBigEnough(640, 360), true);
  assert.equal(Choice.isBigEnough(Choice.minWidth, Choice.minHeight), true);
  assert.equal(Choice.isBigEnough(Choice.minWidth - 1, 400), false);
  assert.equal(Choice.isBigEnough(300, 250), false);
  assert.equal(Choice.isBigEnough(728, 90), false);
});
