import assert from "node:assert/strict";
import { test } from "node:test";

import { loadScript } from "./load_script.mjs";

const Settings = loadScript("settings.js", "FloatmereSettings");
const allOn = { pipOnTabSwitch: true, pipButton: true, pipShortcut: true };

test("the settings in force: waiting change, then the host's value, then the default", () => {
  const cases = [
    ["nothing stored: all on", {}, {}, allOn],
    ["the host's booleans", { pipButton: false }, {}, { ...allOn, pipButton: false }],
    ["a waiting change wins over the host", { pipButton: false }, { pipButton: true }, allOn],
    ["a waiting change without the host", {}, { pipShortcut: false }, { ...allOn, pipShortcut: false }],
    ["non-booleans from other writers fall back",
      { pipButton: "no", pipShortcut: 0, pipOnTabSwitch: null }, {}, allOn],
    ["unknown names stay out", { shortcut: false, other: true }, {}, allOn],
    ["stored and pending may be missing", undefined, undefined, allOn],
  ];
  for (const [name, stored, pending, expected] of cases)
    assert.deepEqual({ ...Settings.effective(stored, pending) }, expected, name);
});

test("a change joins the waiting ones; a later change to the same switch replaces it", () => {
  let pending = Settings.withChange({}, "pipButton", false);
  pending = Settings.withChange(pending, "pipShortcut", false);
  pending = Settings.withChange(pending, "pipButton", true);
  assert.deepEqual({ ...pending }, { pipButton: true, pipShortcut: false });
});

test("only the three switches with booleans ever wait for the host", () => {
  const pending = { pipButton: false };
  assert.deepEqual({ ...Settings.withChange(pending, "autoPiP", false) }, pending);
  assert.deepEqual({ ...Settings.withChange(pending, "pipShortcut", "off") }, pending);
});

test("a reply is usable only with a settings object", () => {
  assert.deepEqual({ ...Settings.fromReply({ settings: { pipButton: false } }) }, { pipButton: false });
  for (const reply of [undefined, null, {}, { settings: null }, { settings: [] }, { settings: true }, "x"])
    assert.equal(Settings.fromReply(reply), null, JSON.stringify(reply));
});

test("a reply with an error never stands for the stored settings", () => {
  // The host answers empty settings when it cannot read its file, and what
  // is still stored when it cannot store a change.
  for (const reply of [{ error: "unreadable", settings: {} }, { error: "disk full", settings: { pipButton: false } }])
    assert.equal(Settings.fromReply(reply), null, JSON.stringify(reply));
});
