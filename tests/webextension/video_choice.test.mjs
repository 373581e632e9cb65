import assert from "node:assert/strict";
import { test } from "node:test";

import { loadScript } from "./load_script.mjs";

const Choice = loadScript("video_choice.js", "FloatmereVideoChoice");

test("the main video, by the rules a user would give", () => {
  // A visible 640 × 360 video, paused, muted, never used, unless said.
  const video = (fields = {}) => ({
    available: true, width: 640, height: 360, visibleArea: 640 * 360,
    playing: false, audible: false, lastUsed: 0, ...fields,
  });
  const playing = (fields) => video({ playing: true, ...fields });
  const cases = [
    ["no videos", [], -1],
    ["a playing small one beats a paused big one", [video({ visibleArea: 9000 }), playing({ visibleArea: 100 })], 1],
    ["of several playing, the most visible",
      [playing({ visibleArea: 100 }), playing({ visibleArea: 500 }), video({ visibleArea: 900 })], 1],
    ["a video out of view never counts, playing or not", [video({ visibleArea: 0 }), playing({ visibleArea: 0 })], -1],
    ["none playing: the largest visible",
      [video({ visibleArea: 200 }), video({ visibleArea: 800 }), video({ visibleArea: 300 })], 1],
    ["videos that cannot go into PiP never count",
      [playing({ available: false }), video({ visibleArea: 50 }), video({ visibleArea: 800, available: false })], 1],
    ["the first of equals", [video(), video()], 0],
    ["a 1 × 1 looping pixel never counts beside a paused player",
      [video(), playing({ width: 1, height: 1, visibleArea: 1 })], 0],
    ["160 × 90 counts, smaller one way does not",
      [video({ width: 160, height: 89 }), video({ width: 159, height: 90 }), video({ width: 160, height: 90 })], 2],
    ["audible and playing beats a larger muted autoplay",
      [playing({ visibleArea: 1280 * 720 }), playing({ audible: true, visibleArea: 100 })], 1],
    ["audible but paused is paused", [video({ audible: true, visibleArea: 100 }), video({ visibleArea: 200 })], 1],
    ["the one the user last played or clicked first, paused or muted",
      [playing({ audible: true }), video({ lastUsed: 20, visibleArea: 10 }), video({ lastUsed: 10 })], 1],
  ];
  for (const [name, candidates, expected] of cases) assert.equal(Choice.mainVideo(candidates), expected, name);
});

test("only a video playing with sound, or one the user played or unmuted, follows the user out of the tab", () => {
  const cases = [
    [{ playing: true, audible: true, chosenByUser: false }, true],
    [{ playing: true, audible: false, chosenByUser: true }, true],
    [{ playing: true, audible: false, chosenByUser: false }, false],
    [{ playing: false, audible: true, chosenByUser: true }, false],
  ];
  for (const [video, follows] of cases) assert.equal(Choice.followsTheUser(video), follows, JSON.stringify(video));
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
