// Chromium with the extension loaded, on a throwaway home folder where the
// real floatmere-extension may be registered as the extension's native host,
// and the local page with videos that the browser tests use.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";

import puppeteer from "puppeteer-core";

import { extensionDir } from "./load_script.mjs";

// The id Chromium derives from the manifest's key.
export const extensionId = "bkolhbbdpcoffoekgfmihgbgaeljfilk";
const chromium = process.env.CHROMIUM ?? "/usr/bin/chromium";
const hostBinary = process.env.FLOATMERE_EXTENSION_HOST;
// Generous: a loaded machine starts Chromium slowly.
const timeout = 30000;
const groupFile =
  "Library/Group Containers/QX4TR8WM2K.com.quenwick.Floatmere/Library/Preferences/QX4TR8WM2K.com.quenwick.Floatmere.plist";

export function makeHome() {
  return mkdtempSync(path.join(tmpdir(), "floatmere-webextension-"));
}

export function removeHome(home) {
  rmSync(home, { recursive: true, force: true });
}

function hostEnvironment(home) {
  const env = { ...process.env, HOME: home };
  // Chromium would look for the host manifest there instead of the home.
  delete env.XDG_CONFIG_HOME;
  delete env.CHROME_CONFIG_HOME;
  return env;
}

// Registers floatmere-extension as the extension's host the way a user does:
// the manifest it prints, in Chromium's per-user folder.
export function installHost(home) {
  if (!hostBinary) throw new Error("FLOATMERE_EXTENSION_HOST must name the floatmere-extension binary");
  const manifest = execFileSync(hostBinary, ["--manifest", "chromium", extensionId], { env: hostEnvironment(home) });
  const folder = path.join(home, ".config/chromium/NativeMessagingHosts");
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, "com.quenwick.floatmere.json"), manifest);
}

// The extension's settings as the host stored them in the group file, read
// back with Python's property-list reader; null when there is no file yet.
export function storedSettings(home) {
  const script =
    "import json, plistlib, sys\n" +
    "try:\n  data = plistlib.load(open(sys.argv[1], 'rb'))\nexcept FileNotFoundError:\n  data = None\n" +
    "print(json.dumps(None if data is None else data.get('extensionSettings')))";
  return JSON.parse(execFileSync("python3", ["-c", script, path.join(home, groupFile)], { encoding: "utf8" }));
}

// Waits, with a timeout, until check() gives something other than undefined.
export async function until(check, what) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

export async function launchBrowser(home) {
  const args = [
    `--load-extension=${extensionDir}`,
    `--disable-extensions-except=${extensionDir}`,
    "--window-size=1280,800",
  ];
  // Chromium's sandbox refuses to run as root, which CI is.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: path.join(home, ".config/chromium"),
    env: hostEnvironment(home),
    args,
    ignoreDefaultArgs: ["--disable-extensions"],
    defaultViewport: { width: 1280, height: 800 },
    protocolTimeout: timeout,
  });
  browser.setDefaultTimeout?.(timeout);
  await browser.waitForTarget(
    (target) => target.type() === "service_worker" && target.url().startsWith(`chrome-extension://${extensionId}/`),
    { timeout },
  );
  return browser;
}

export async function openPopup(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(timeout);
  await page.goto(`chrome-extension://${extensionId}/popup/popup.html`);
  await page.waitForSelector('input[role="switch"]:not([disabled])');
  return page;
}

// The popup's visible notes (the host's and the browser's lines) and its
// switches.
export async function popupState(page) {
  return page.evaluate(() => ({
    notes: [...document.querySelectorAll(".note, .warning")].filter((note) => !note.hidden).map((note) => note.id),
    switches: Object.fromEntries(
      [...document.querySelectorAll('input[role="switch"]')].map((input) => [input.name, input.checked]),
    ),
  }));
}

// Serves the test page on the loopback interface.
export async function startPageServer() {
  const html = readFileSync(new URL("page.html", import.meta.url));
  const server = createServer((request, response) => {
    response.writeHead(request.url === "/" ? 200 : 404, { "content-type": "text/html" });
    response.end(request.url === "/" ? html : "");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export async function openVideoPage(browser, url) {
  const page = await browser.newPage();
  page.setDefaultTimeout(timeout);
  await page.goto(url);
  await page.waitForFunction(() =>
    [...document.querySelectorAll("video")].every((video) => video.readyState >= 1),
  );
  return page;
}

// The PiP button's box on the page, or null while it is hidden.
export async function pipButton(page) {
  return page.evaluate(() => {
    const host = document.querySelector("floatmere-pip-button");
    if (!host || getComputedStyle(host).display === "none") return null;
    const { left, top, width, height } = host.getBoundingClientRect();
    return { left, top, width, height };
  });
}

export async function videoBox(page, id) {
  return page.evaluate((id) => {
    const { left, top, width, height } = document.getElementById(id).getBoundingClientRect();
    return { left, top, width, height };
  }, id);
}

// Moves the pointer to the middle of a video and lets the page draw the
// frames that follow, by which time the extension has answered the move.
// Only the tab in front draws frames.
export async function hover(page, id) {
  await page.bringToFront();
  const box = await videoBox(page, id);
  await page.mouse.move(box.left + box.width / 2, box.top + box.height / 2);
  await page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
  );
}

export async function pressShortcut(page) {
  await page.keyboard.down("Alt");
  await page.keyboard.press("KeyP");
  await page.keyboard.up("Alt");
}

// Waits for the page's Picture in Picture log to reach the given entries.
export async function waitForPipLog(page, entries) {
  await page.waitForFunction((expected) => JSON.stringify(pipLog) === JSON.stringify(expected), {}, entries);
}
