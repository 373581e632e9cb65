// The extension in a real browser (Chromium or Firefox ESR, as
// FLOATMERE_BROWSER says), driven like a user: over local pages of canvas
// videos, with the real native host registered under a throwaway home.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import {
  elementBox,
  engine,
  hover,
  installHost,
  launchBrowser,
  makeHome,
  openPopup,
  openVideoPage,
  pipButton,
  popupState,
  pressShortcut,
  removeHome,
  startPageServer,
  storedSettings,
  until,
  waitForPipLog,
} from "./browser_session.mjs";

const allOn = { pipOnTabSwitch: true, pipButton: true, pipShortcut: true };
// Firefox sends no media session action and has no automatic Picture in
// Picture: its popup always says that the tab switch cannot work there.
const browserNotes = engine === "firefox" ? ["tab-switch-unsupported"] : [];
let server;

before(async () => {
  server = await startPageServer();
});
after(() => server.close());

// Whether box a lies inside box b.
const inside = (a, b) =>
  a.left >= b.left && a.top >= b.top && a.left + a.width <= b.left + b.width && a.top + a.height <= b.top + b.height;

describe(`in ${engine}, with the host installed`, () => {
  let home;
  let browser;
  let page;

  before(async () => {
    home = makeHome();
    installHost(home);
    browser = await launchBrowser(home);
    page = await openVideoPage(browser, server.url("videos.html"));
  });
  after(async () => {
    // After a failed restart the browser is already gone.
    await browser?.close().catch(() => {});
    removeHome(home);
  });

  test("the PiP button shows over a big video on hover, never over a tiny or PiP-disabled one", async () => {
    await hover(page, "main");
    const button = await pipButton(page);
    const video = await elementBox(page, "main");
    assert.ok(button, "no button over the big video");
    assert.ok(inside(button, video) && button.left > video.left && button.top > video.top, "the button is not inside the video");

    for (const id of ["tiny", "nopip"]) {
      await hover(page, id);
      assert.equal(await pipButton(page), null, `a button over ${id}`);
    }

    await page.evaluate(() => addVideo());
    await hover(page, "late");
    assert.ok(await pipButton(page), "no button over a video added later");
  });

  test("the button puts its video into Picture in Picture and takes it out again", async () => {
    await hover(page, "main");
    const button = await pipButton(page);
    const x = button.left + button.width / 2;
    const y = button.top + button.height / 2;
    await page.mouse.click(x, y);
    await waitForPipLog(page, ["enter main"]);
    await page.mouse.click(x, y);
    await waitForPipLog(page, ["enter main", "leave main"]);
    assert.deepEqual(await page.evaluate(() => clickLog), [], "the page heard the presses on the button");
    await page.evaluate(() => (pipLog.length = 0));
  });

  test("the shortcut toggles the main video: the playing one, else the largest visible", async () => {
    await pressShortcut(page);
    await waitForPipLog(page, ["enter main"]);
    await pressShortcut(page);
    await waitForPipLog(page, ["enter main", "leave main"]);

    await page.evaluate(() => document.getElementById("tiny").play());
    await pressShortcut(page);
    await waitForPipLog(page, ["enter main", "leave main", "enter tiny"]);
    await pressShortcut(page);
    await waitForPipLog(page, ["enter main", "leave main", "enter tiny", "leave tiny"]);
    await page.evaluate(() => {
      document.getElementById("tiny").pause();
      pipLog.length = 0;
    });
  });

  test("the shortcut does nothing while the user types in a text field", async () => {
    await page.focus("#text");
    await pressShortcut(page);
    assert.deepEqual(await page.evaluate(() => keyLog), ["p passed"]);
    // Had the press in the field asked for Picture in Picture, this one
    // would take the video out again.
    await page.evaluate(() => document.activeElement.blur());
    await pressShortcut(page);
    await waitForPipLog(page, ["enter main"]);
    await pressShortcut(page);
    await waitForPipLog(page, ["enter main", "leave main"]);
  });

  test("a switch in the popup is stored by the host and survives a browser restart", async () => {
    let popup = await openPopup(browser);
    assert.deepEqual(await popupState(popup), { notes: browserNotes, switches: allOn });
    await popup.click('input[name="pipButton"]');
    const stored = await until(() => storedSettings(home) ?? undefined, "the host to store the switch");
    assert.deepEqual(stored, { pipButton: false });
    // The open page follows the change.
    await until(async () => {
      await hover(page, "main");
      return (await pipButton(page)) === null || undefined;
    }, "the page to drop the button");

    await browser.close();
    browser = await launchBrowser(home);
    popup = await openPopup(browser);
    assert.deepEqual(await popupState(popup), {
      notes: browserNotes,
      switches: { ...allOn, pipButton: false },
    });
    page = await openVideoPage(browser, server.url("videos.html"));
    await hover(page, "main");
    assert.equal(await pipButton(page), null, "a page after the restart shows the button");
  });

});

describe(`in ${engine}, without the host`, () => {
  let home;
  let browser;

  before(async () => {
    home = makeHome();
    browser = await launchBrowser(home);
  });
  after(async () => {
    await browser?.close().catch(() => {});
    removeHome(home);
  });

  test("the extension works on its defaults and the popup says the host is missing", async () => {
    const popup = await openPopup(browser);
    assert.deepEqual(await popupState(popup), { notes: ["host-status", ...browserNotes], switches: allOn });
    const page = await openVideoPage(browser, server.url("videos.html"));
    await hover(page, "main");
    assert.ok(await pipButton(page), "no button on the defaults");
  });

  test("a change made while the host is missing reaches it when it is back", async () => {
    let popup = await openPopup(browser);
    await popup.click('input[name="pipShortcut"]');
    await popup.waitForFunction(() => !document.querySelector('input[name="pipShortcut"]').checked);
    assert.equal(storedSettings(home), null);

    installHost(home);
    popup = await openPopup(browser);
    assert.deepEqual(await popupState(popup), {
      notes: browserNotes,
      switches: { ...allOn, pipShortcut: false },
    });
    assert.deepEqual(storedSettings(home), { pipShortcut: false });
  });
});
