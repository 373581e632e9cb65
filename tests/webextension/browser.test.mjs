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
  makeSettingsUnreadable,
  nextFrames,
  openPage,
  openPopup,
  openVideoPage,
  pipButton,
  pipLogWith,
  popupState,
  pressShortcut,
  removeHome,
  startPageServer,
  storedSettings,
  uninstallHost,
  until,
  waitForPipLog,
  waitForVideos,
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
const overlap = (a, b) =>
  a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;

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

  test("videos in open and closed shadow roots get the button and the shortcut, also when added or attached later", async (t) => {
    const players = await openVideoPage(browser, server.url("shadow_players.html"));
    // Closed however the test ends: a Picture in Picture window left open
    // would hold up the next tab in Firefox.
    t.after(() => players.close());
    for (const id of ["open", "closed"]) {
      await hover(players, id);
      const button = await pipButton(players);
      assert.ok(button && inside(button, await elementBox(players, id)), `no button over the ${id} root's video`);
    }

    // Paused, the largest is the main video; playing, the closed one is.
    await pressShortcut(players);
    await waitForPipLog(players, ["enter open"]);
    await pressShortcut(players);
    await waitForPipLog(players, ["enter open", "leave open"]);
    await players.evaluate(() => videos.closed.play());
    await pressShortcut(players);
    await waitForPipLog(players, ["enter open", "leave open", "enter closed"]);
    await pressShortcut(players);
    await waitForPipLog(players, ["enter open", "leave open", "enter closed", "leave closed"]);

    await players.evaluate(async () => {
      videos.closed.pause();
      pipLog.length = 0;
      await addPlayer();
      videos.late.play();
    });
    await hover(players, "late");
    const button = await pipButton(players);
    assert.ok(button && inside(button, await elementBox(players, "late")), "no button over a player added later");
    await pressShortcut(players);
    await waitForPipLog(players, ["enter late"]);
    await pressShortcut(players);
    await waitForPipLog(players, ["enter late", "leave late"]);

    // Playing, the video of a root attached to an element already in the
    // page is the main one, though the pointer never went there.
    await players.evaluate(async () => {
      videos.late.pause();
      pipLog.length = 0;
      await attachPlayer();
      await videos.attached.play();
    });
    await pressShortcut(players);
    await waitForPipLog(players, ["enter attached"]);
    await pressShortcut(players);
    await waitForPipLog(players, ["enter attached", "leave attached"]);
  });

  test("the button keeps off the site's own controls, which get every click meant for them", async (t) => {
    const player = await openVideoPage(browser, server.url("site_controls.html"));
    t.after(() => player.close());
    const video = await elementBox(player, "main");
    const centre = (box) => ({ x: box.left + box.width / 2, y: box.top + box.height / 2 });
    // Where the button's middle must be: a corner is the quarter of the
    // video's width and height there, the top middle the middle third.
    const regions = {
      "top-right": (p) => p.x > video.left + (video.width * 3) / 4 && p.y < video.top + video.height / 4,
      "bottom-left": (p) => p.x < video.left + video.width / 4 && p.y > video.top + (video.height * 3) / 4,
      "bottom-right": (p) => p.x > video.left + (video.width * 3) / 4 && p.y > video.top + (video.height * 3) / 4,
      "top-middle": (p) =>
        Math.abs(p.x - (video.left + video.width / 2)) < video.width / 6 && p.y < video.top + video.height / 4,
    };
    const corners = ["top-left", "top-right", "bottom-left", "bottom-right"];
    const cases = [
      [["top-left"], "top-right"],
      [["top-left", "top-right"], "bottom-left"],
      [["top-left", "top-right", "bottom-left"], "bottom-right"],
      [corners, "top-middle"],
      [[...corners, "top-middle"], null],
    ];
    for (const [controls, place] of cases) {
      await player.evaluate((ids) => setControls(ids), controls);
      await hover(player, "main");
      const button = await pipButton(player);
      if (place === null) {
        assert.equal(button, null, "a button with every place taken");
      } else {
        assert.ok(button && inside(button, video), `no button with ${controls}`);
        assert.ok(regions[place](centre(button)), `with ${controls} the button is not at the ${place}`);
      }
      for (const id of controls) {
        const box = await elementBox(player, id);
        if (button) assert.ok(!overlap(button, box), `the button covers ${id}`);
        const { x, y } = centre(box);
        await player.mouse.click(x, y);
      }
      assert.deepEqual(await player.evaluate(() => clickLog), controls, `with ${controls}`);
    }

    // Moved off its usual corner, the button still works.
    await player.evaluate(() => setControls(["top-left"]));
    await hover(player, "main");
    const { x, y } = centre(await pipButton(player));
    await player.mouse.click(x, y);
    await waitForPipLog(player, ["enter main"]);
    await player.mouse.click(x, y);
    await waitForPipLog(player, ["enter main", "leave main"]);
    assert.deepEqual(await player.evaluate(() => clickLog), []);
  });

  test("the button moves off a control the player shows while the pointer stays over it", async (t) => {
    const player = await openVideoPage(browser, server.url("site_controls.html"));
    t.after(() => player.close());
    const video = await elementBox(player, "main");
    // Ways a player shows its controls bar: an attribute, or a new element.
    const shows = {
      "an attribute": () => {
        document.getElementById("top-left").hidden = false;
        return "top-left";
      },
      "an added element": () => {
        const control = Object.assign(document.createElement("button"), { className: "control", id: "added" });
        control.style.cssText = "left: 8px; top: 8px";
        document.querySelector(".player").append(control);
        return "added";
      },
    };
    for (const [way, show] of Object.entries(shows)) {
      await player.evaluate(() => {
        setControls([]);
        document.getElementById("added")?.remove();
      });
      await hover(player, "main");
      const before = await pipButton(player);
      const id = await player.evaluate(show);
      const control = await elementBox(player, id);
      assert.ok(before && overlap(before, control), `the control shown by ${way} is not where the button was`);
      // The pointer moves on over the same surface.
      await player.mouse.move(video.left + video.width / 2 + 5, video.top + video.height / 2 + 5);
      await nextFrames(player);
      const button = await pipButton(player);
      assert.ok(button && inside(button, video), `no button after ${way}`);
      assert.ok(!overlap(button, control), `the button stays over the control shown by ${way}`);
    }
  });

  for (const origin of ["same-origin", "cross-origin"]) {
    test(`the shortcut reaches the player of a ${origin} frame when the page has none`, async (t) => {
      const playerUrl = (origin === "same-origin" ? server.url : server.crossOriginUrl)("framed_player.html");
      const framing = await openPage(browser, server.url(`player_in_frame.html?player=${encodeURIComponent(playerUrl)}`));
      t.after(() => framing.close());
      const frame = await until(
        () => framing.frames().find((candidate) => candidate.url() === playerUrl),
        "the player's frame",
      );
      await waitForVideos(frame);
      // As a user does: the pointer rests on the player before the press,
      // which finds the extension running in the frame.
      await framing.bringToFront();
      const box = await elementBox(framing, "player");
      await framing.mouse.move(box.left + box.width / 2, box.top + box.height / 2);
      await until(async () => (await pipButton(frame)) ?? undefined, "the button in the frame");
      await framing.mouse.move(1, 1);

      await pressShortcut(framing);
      await waitForPipLog(frame, ["enter framed"]);
      await pressShortcut(framing);
      await waitForPipLog(frame, ["enter framed", "leave framed"]);
      });
  }

  test("the shortcut leaves a key typed in a field of a closed shadow root to the field", async (t) => {
    const typing = await openVideoPage(browser, server.url("closed_field.html"));
    t.after(() => typing.close());
    await typing.bringToFront();
    await typing.evaluate(() => focusField());
    await pressShortcut(typing, "π");
    assert.deepEqual(await typing.evaluate(() => keyLog), ["p passed"]);
    // What the browser typed stays in the field: the driver types the
    // character only where it can send one with Alt held.
    assert.equal(await typing.evaluate(() => fieldValue()), engine === "chromium" ? "π" : "");

    // Had the press in the field opened the main video, this press would
    // take it out again instead of opening the playing one.
    await typing.evaluate(() => {
      blurField();
      document.getElementById("other").play();
    });
    await pressShortcut(typing);
    assert.deepEqual(await pipLogWith(typing, "enter other"), ["enter other"]);
    await pressShortcut(typing);
    await waitForPipLog(typing, ["enter other", "leave other"]);
  });

  test("input the page fakes is ignored: no press prevented, no button, no Picture in Picture", async (t) => {
    const faking = await openVideoPage(browser, server.url("fake_input.html"));
    t.after(() => faking.close());
    await faking.bringToFront();
    assert.equal(await faking.evaluate(() => fakeShortcut()), false, "a faked ⌥P was prevented");
    await faking.evaluate(() => fakeHover());
    await nextFrames(faking);
    assert.equal(await faking.evaluate(() => document.querySelector("floatmere-pip-button")), null);

    // The real pointer shows the button, and leaving the video takes it
    // away from the page again.
    await hover(faking, "main");
    assert.ok(await pipButton(faking), "no button on a real hover");
    await faking.mouse.move(1100, 700);
    await nextFrames(faking);
    assert.equal(await faking.evaluate(() => document.querySelector("floatmere-pip-button")), null);

    // Had the faked press opened the main video, this one would take it
    // out again instead of opening the playing one.
    await faking.evaluate(() => document.getElementById("other").play());
    await pressShortcut(faking);
    assert.deepEqual(await pipLogWith(faking, "enter other"), ["enter other"]);
    await pressShortcut(faking);
    await waitForPipLog(faking, ["enter other", "leave other"]);
  });

  test("the button acts on the video under it now, not one the page replaced or removed", async (t) => {
    const site = await openVideoPage(browser, server.url("replaced_video.html"));
    t.after(() => site.close());
    const clickWhereThePointerRests = async () => {
      await site.mouse.down();
      await site.mouse.up();
    };
    // The pointer rests on the button while the site moves to its next video.
    await hover(site, "player");
    const button = await pipButton(site);
    await site.mouse.move(button.left + button.width / 2, button.top + button.height / 2);
    await nextFrames(site);
    await site.evaluate(() => showVideo());
    await clickWhereThePointerRests();
    await waitForPipLog(site, ["enter video 2"]);
    await clickWhereThePointerRests();
    await waitForPipLog(site, ["enter video 2", "leave video 2"]);

    // Had the click on the emptied player opened the removed video, the log
    // would show it before the next one.
    await site.evaluate(() => removeVideo());
    await clickWhereThePointerRests();
    await site.evaluate(() => showVideo());
    await hover(site, "player");
    const { left, top, width, height } = await pipButton(site);
    await site.mouse.click(left + width / 2, top + height / 2);
    await waitForPipLog(site, ["enter video 2", "leave video 2", "enter video 3"]);
    await site.mouse.click(left + width / 2, top + height / 2);
    await waitForPipLog(site, ["enter video 2", "leave video 2", "enter video 3", "leave video 3"]);
  });

  test("the shortcut works beside a site's own hotkeys, and leaves ⌥P to a site that claims it", async (t) => {
    const site = await openVideoPage(browser, server.url("site_hotkeys.html"));
    t.after(() => site.close());
    await site.bringToFront();
    await site.evaluate(() => (hotkeys = "claim"));
    await pressShortcut(site);
    // Had the claimed press opened the video, the next would take it out.
    await site.evaluate(() => (hotkeys = "stop"));
    await pressShortcut(site);
    await waitForPipLog(site, ["enter main"]);
    await pressShortcut(site);
    await waitForPipLog(site, ["enter main", "leave main"]);
    assert.deepEqual(await site.evaluate(() => keyLog), ["claim", "stop", "stop"]);
  });

  test("the main video: visible and 160 × 90 at least, audible and playing first, else the user's last", async (t) => {
    const pixel = await openVideoPage(browser, server.url("main_video.html?scene=pixel"));
    t.after(() => pixel.close());
    await pixel.bringToFront();
    await pressShortcut(pixel);
    await waitForPipLog(pixel, ["enter big"]);
    await pressShortcut(pixel);
    await waitForPipLog(pixel, ["enter big", "leave big"]);

    const banner = await openVideoPage(browser, server.url("main_video.html?scene=banner"));
    t.after(() => banner.close());
    await banner.bringToFront();
    await pressShortcut(banner);
    await waitForPipLog(banner, ["enter talk"]);
    await pressShortcut(banner);
    await waitForPipLog(banner, ["enter talk", "leave talk"]);
    // The paused clip the user clicked comes first.
    const clip = await elementBox(banner, "clip");
    await banner.mouse.click(clip.left + clip.width / 2, clip.top + clip.height / 2);
    await pressShortcut(banner);
    await waitForPipLog(banner, ["enter talk", "leave talk", "enter clip"]);
    await pressShortcut(banner);
    await waitForPipLog(banner, ["enter talk", "leave talk", "enter clip", "leave clip"]);
  });

  test("in full screen the button shows over a player that is a container, and ⌥P over a video", async (t) => {
    const player = await openVideoPage(browser, server.url("fullscreen_player.html"));
    t.after(() => player.close());
    await player.bringToFront();
    await player.evaluate(() => fullscreen("player"));
    await player.waitForFunction(() => document.fullscreenElement?.id === "player");
    await hover(player, "main");
    const button = await pipButton(player);
    assert.ok(button && inside(button, await elementBox(player, "main")), "no button over the full-screen player");
    await player.mouse.click(button.left + button.width / 2, button.top + button.height / 2);
    await waitForPipLog(player, ["enter main"]);
    assert.deepEqual(await player.evaluate(() => clickLog), [], "the click went to the page");
    // Picture in Picture may have ended the full screen.
    await player.evaluate(async () => {
      await document.exitPictureInPicture();
      if (document.fullscreenElement) await document.exitFullscreen();
    });
    await waitForPipLog(player, ["enter main", "leave main"]);

    // Firefox denied this page a second full screen; a fresh page asks.
    const video = await openVideoPage(browser, server.url("fullscreen_player.html"));
    t.after(() => video.close());
    await video.bringToFront();
    await video.evaluate(() => fullscreen("main"));
    await video.waitForFunction(() => document.fullscreenElement?.id === "main");
    await hover(video, "main");
    assert.equal(await pipButton(video), null, "a button nobody can see over the full-screen video");
    await pressShortcut(video);
    await waitForPipLog(video, ["enter main"]);
  });

  test("a content script may read the settings but not change them", async (t) => {
    const forging = await openPage(browser, server.url("forged_change.html"));
    t.after(() => forging.close());
    const answers = JSON.parse(
      await until(() => forging.evaluate(() => document.documentElement.dataset.forgedAnswers), "the forged messages"),
    );
    assert.deepEqual(answers.read.settings, allOn);
    assert.equal(answers.set?.settings, undefined, "the background answered the forged change with settings");
    assert.equal(storedSettings(home), null, "the host stored the forged change");
    assert.deepEqual(await popupState(await openPopup(browser)), { notes: browserNotes, switches: allOn });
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

  test("while the host is missing, the settings it last confirmed stand", async () => {
    uninstallHost(home);
    const popup = await openPopup(browser);
    assert.deepEqual(await popupState(popup), {
      notes: ["host-status", ...browserNotes],
      switches: { ...allOn, pipButton: false },
    });
    const later = await openVideoPage(browser, server.url("videos.html"));
    await hover(later, "main");
    assert.equal(await pipButton(later), null, "the button is back without the host");
  });
});

describe(`in ${engine}, with popups in two windows and a host that fails`, () => {
  let home;
  let browser;

  before(async () => {
    home = makeHome();
    installHost(home);
    browser = await launchBrowser(home);
  });
  after(async () => {
    await browser?.close().catch(() => {});
    removeHome(home);
  });

  const isOn = (popup, name) => popup.evaluate((name) => document.querySelector(`input[name="${name}"]`).checked, name);
  const untilSwitch = (popup, name, on) =>
    popup.waitForFunction(
      (name, on) => document.querySelector(`input[name="${name}"]`).checked === on,
      {},
      name,
      on,
    );

  test("a popup follows a switch turned in another one, and its own turn means what it shows", async () => {
    const first = await openPopup(browser);
    const second = await openPopup(browser);
    await first.bringToFront();
    await first.click('input[name="pipButton"]');
    assert.deepEqual(await until(() => storedSettings(home) ?? undefined, "the host to store the switch"), {
      pipButton: false,
    });
    await untilSwitch(second, "pipButton", false);

    await second.bringToFront();
    await second.click('input[name="pipButton"]');
    await until(() => storedSettings(home)?.pipButton || undefined, "the host to store the second popup's turn");
    await untilSwitch(first, "pipButton", true);
    assert.equal(await isOn(second, "pipButton"), true);
  });

  test("a host error keeps the settings it last confirmed, and a change made meanwhile reaches it later", async (t) => {
    let popup = await openPopup(browser);
    if (await isOn(popup, "pipButton")) await popup.click('input[name="pipButton"]');
    await until(() => (storedSettings(home)?.pipButton === false ? true : undefined), "the host to store the switch");

    let restore = makeSettingsUnreadable(home);
    t.after(() => restore?.());
    popup = await openPopup(browser);
    assert.deepEqual(await popupState(popup), {
      notes: ["host-error", ...browserNotes],
      switches: { ...allOn, pipButton: false },
    });
    const page = await openVideoPage(browser, server.url("host_error.html"));
    t.after(() => page.close());
    await hover(page, "main");
    assert.equal(await pipButton(page), null, "the page shows the button the user turned off");

    await popup.bringToFront();
    await popup.click('input[name="pipShortcut"]');
    await untilSwitch(popup, "pipShortcut", false);
    restore();
    restore = null;
    popup = await openPopup(browser);
    assert.deepEqual(await popupState(popup), {
      notes: browserNotes,
      switches: { ...allOn, pipButton: false, pipShortcut: false },
    });
    assert.deepEqual(storedSettings(home), { pipButton: false, pipShortcut: false });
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
