// A browser with the extension loaded, on a throwaway home folder where the
// real floatmere-extension may be registered as the extension's native host,
// and the local pages with videos that the browser tests use. The browser is
// Debian's Chromium or Firefox ESR, as FLOATMERE_BROWSER says; the tests are
// the same for both.
import { execFileSync } from "node:child_process";
import {
  cpSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  renameSync,
  rmdirSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";

import puppeteer from "puppeteer-core";

import { extensionDir } from "./load_script.mjs";

export const engine = process.env.FLOATMERE_BROWSER ?? "chromium";
const hostBinary = process.env.FLOATMERE_EXTENSION_HOST;
// Generous: a loaded machine starts a browser slowly.
const timeout = 30000;
const groupFile =
  "Library/Group Containers/QX4TR8WM2K.com.quenwick.Floatmere/Library/Preferences/QX4TR8WM2K.com.quenwick.Floatmere.plist";
const testDir = path.dirname(new URL(import.meta.url).pathname);

// What differs between the two browsers: how each starts with the extension,
// where it looks for the native host, and the extension's own address.
const engines = {
  chromium: {
    executable: process.env.CHROMIUM ?? "/usr/bin/chromium",
    // The id Chromium derives from the manifest's key.
    extensionId: "bkolhbbdpcoffoekgfmihgbgaeljfilk",
    hostFolder: ".config/chromium/NativeMessagingHosts",
    extensionOrigin: "chrome-extension://bkolhbbdpcoffoekgfmihgbgaeljfilk",
    launch: launchChromium,
  },
  firefox: {
    executable: process.env.FIREFOX ?? "/usr/bin/firefox-esr",
    extensionId: "floatmere@quenwick.com",
    hostFolder: ".mozilla/native-messaging-hosts",
    // Firefox gives each profile's extension a random host name unless the
    // profile names one; the tests name it, to find the popup.
    extensionOrigin: "moz-extension://4c1d7d4e-3f0b-4b8e-9a55-6f0a3c2e9b17",
    launch: launchFirefox,
  },
};
const browserEngine = engines[engine];
if (!browserEngine) throw new Error(`FLOATMERE_BROWSER must be chromium or firefox, not ${engine}`);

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

// The extension as it ships, with one content script of the tests' own on
// forged_change.html: code running in an ordinary page's renderer, which a
// compromised renderer could run too.
function extensionUnderTest(home) {
  const dir = path.join(home, "extension");
  cpSync(extensionDir, dir, { recursive: true });
  cpSync(path.join(testDir, "forging_content_script.js"), path.join(dir, "forging_content_script.js"));
  const manifestFile = path.join(dir, "manifest.json");
  const manifest = JSON.parse(readFileSync(manifestFile, "utf8"));
  manifest.content_scripts.push({ matches: ["*://*/forged_change.html"], js: ["forging_content_script.js"] });
  writeFileSync(manifestFile, JSON.stringify(manifest));
  return dir;
}

// Registers floatmere-extension as the extension's host the way a user does:
// the manifest it prints, in the browser's per-user folder.
export function installHost(home) {
  if (!hostBinary) throw new Error("FLOATMERE_EXTENSION_HOST must name the floatmere-extension binary");
  const manifest = execFileSync(hostBinary, ["--manifest", engine, browserEngine.extensionId], {
    env: hostEnvironment(home),
  });
  const folder = path.join(home, browserEngine.hostFolder);
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, "com.quenwick.floatmere.json"), manifest);
}

// Takes the host's registration away, as uninstalling Floatmere would.
export function uninstallHost(home) {
  rmSync(path.join(home, browserEngine.hostFolder, "com.quenwick.floatmere.json"));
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

// Puts a folder where the host keeps the settings, so that it cannot read
// them and answers every request with an error and empty settings. Returns
// what puts the file back.
export function makeSettingsUnreadable(home) {
  const file = path.join(home, groupFile);
  renameSync(file, `${file}.aside`);
  mkdirSync(file);
  return () => {
    rmdirSync(file);
    renameSync(`${file}.aside`, file);
  };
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

async function launchChromium(home, extension) {
  const args = [
    ...(extension ? [`--load-extension=${extension}`, `--disable-extensions-except=${extension}`] : []),
    "--window-size=1280,800",
    // Pages may play sound as they load, as on a site the user lets do so.
    "--autoplay-policy=no-user-gesture-required",
  ];
  // Chromium's sandbox refuses to run as root, which CI is.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: browserEngine.executable,
    headless: true,
    userDataDir: path.join(home, ".config/chromium"),
    env: hostEnvironment(home),
    args,
    ignoreDefaultArgs: ["--disable-extensions"],
    defaultViewport: { width: 1280, height: 800 },
    protocolTimeout: timeout,
  });
  if (!extension) return browser;
  await browser.waitForTarget(
    (target) => target.type() === "service_worker" && target.url().startsWith(`${browserEngine.extensionOrigin}/`),
    { timeout },
  );
  return browser;
}

// Firefox over WebDriver BiDi, the extension installed as a temporary
// add-on. System access lets a tab open the extension's popup page.
async function launchFirefox(home, extension) {
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: browserEngine.executable,
    headless: true,
    userDataDir: path.join(home, "firefox-profile"),
    env: hostEnvironment(home),
    args: ["--remote-allow-system-access"],
    extraPrefsFirefox: {
      "extensions.webextensions.uuids": JSON.stringify({
        [browserEngine.extensionId]: new URL(browserEngine.extensionOrigin).host,
      }),
      // A temporary add-on goes when the browser closes; its storage stays
      // for the next start, as an installed add-on's does.
      "extensions.webextensions.keepStorageOnUninstall": true,
      "extensions.webextensions.keepUuidOnUninstall": true,
      // Pages may play sound as they load, as on a site the user lets do so.
      "media.autoplay.default": 0,
      // No network here: nothing that would call out on its own.
      "network.captive-portal-service.enabled": false,
      "network.connectivity-service.enabled": false,
      "dom.push.connection.enabled": false,
      "browser.region.network.url": "",
      "browser.region.update.enabled": false,
      "extensions.systemAddon.update.enabled": false,
      "toolkit.telemetry.enabled": false,
    },
    defaultViewport: { width: 1280, height: 800 },
    protocolTimeout: timeout,
  });
  if (extension) await browser.installExtension(extension);
  return browser;
}

// The browser with the extension, or without it (to compare a page's
// performance with and without).
export async function launchBrowser(home, { withExtension = true } = {}) {
  const browser = await browserEngine.launch(home, withExtension ? extensionUnderTest(home) : null);
  browser.setDefaultTimeout?.(timeout);
  return browser;
}

// Firefox's WebDriver BiDi reports no navigation when a tab loads one of
// the extension's pages, so there the page's own document tells when it has
// loaded, and the wait for a navigation is called off.
async function openExtensionPage(page, url) {
  if (engine === "chromium") return page.goto(url);
  const navigation = new AbortController();
  const going = page.goto(url, { signal: navigation.signal }).catch(() => {});
  await until(
    () =>
      page
        .evaluate((url) => (location.href === url && document.readyState === "complete") || undefined, url)
        // Between the two documents the tab has none to ask.
        .catch(() => undefined),
    url,
  );
  navigation.abort();
  await going;
}

export async function openPopup(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(timeout);
  await openExtensionPage(page, `${browserEngine.extensionOrigin}/popup/popup.html`);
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

// Serves the test pages on the loopback interface, twice: a frame from the
// second server is cross-origin (and cross-site) to a page from the first.
export async function startPageServer() {
  const types = { ".html": "text/html", ".js": "text/javascript" };
  const serve = (request, response) => {
    const name = new URL(request.url, "http://localhost").pathname.slice(1);
    let body = null;
    if (/^[a-z_]+\.(html|js)$/.test(name)) {
      try {
        body = readFileSync(path.join(testDir, "pages", name));
      } catch {
        // Not one of the pages.
      }
    }
    response.writeHead(body ? 200 : 404, { "content-type": types[path.extname(name)] ?? "text/plain" });
    response.end(body ?? "");
  };
  const listen = async (address) => {
    const server = createServer(serve);
    await new Promise((resolve) => server.listen(0, address, resolve));
    return { server, base: `http://${address}:${server.address().port}/` };
  };
  const [own, other] = [await listen("127.0.0.1"), await listen("127.0.0.2")];
  return {
    url: (name) => own.base + name,
    crossOriginUrl: (name) => other.base + name,
    close: () => {
      own.server.close();
      other.server.close();
    },
  };
}

// Waits until a page's (or frame's) videos know their size.
export async function waitForVideos(frame) {
  await frame.waitForFunction(() => window.pageReady === true);
}

export async function openPage(browser, url) {
  const page = await browser.newPage();
  page.setDefaultTimeout(timeout);
  await page.goto(url);
  return page;
}

export async function openVideoPage(browser, url) {
  const page = await openPage(browser, url);
  await waitForVideos(page);
  return page;
}

// The PiP button's box on the page, or null while there is none.
export async function pipButton(page) {
  return page.evaluate(() => {
    const host = document.querySelector("floatmere-pip-button");
    if (!host || getComputedStyle(host).display === "none") return null;
    const { left, top, width, height } = host.getBoundingClientRect();
    return { left, top, width, height };
  });
}

export async function elementBox(page, id) {
  return page.evaluate((id) => {
    const { left, top, width, height } = document.getElementById(id).getBoundingClientRect();
    return { left, top, width, height };
  }, id);
}

// Lets the page draw the two frames that follow, by which time the
// extension has answered what came before. Only the tab in front draws.
export async function nextFrames(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// Moves the pointer to the middle of an element and lets the extension
// answer the move.
export async function hover(page, id) {
  await page.bringToFront();
  const box = await elementBox(page, id);
  await page.mouse.move(box.left + box.width / 2, box.top + box.height / 2);
  await nextFrames(page);
}

// Option-P as the keyboard sends it. Given the character it types (π on a
// Mac), the press carries it where the driver can send one with Alt held:
// Chromium's can; WebDriver BiDi's sends the key alone.
export async function pressShortcut(page, text) {
  await page.keyboard.down("Alt");
  await page.keyboard.press("KeyP", text ? { text } : {});
  await page.keyboard.up("Alt");
}

// Waits for a page's or frame's Picture in Picture log to reach the given
// entries.
export async function waitForPipLog(frame, entries) {
  try {
    await frame.waitForFunction((expected) => JSON.stringify(pipLog) === JSON.stringify(expected), {}, entries);
  } catch (error) {
    const log = await frame.evaluate(() => pipLog).catch(() => "unknown");
    throw new Error(`${error.message}: Picture in Picture log ${JSON.stringify(log)}, not ${JSON.stringify(entries)}`);
  }
}

// Waits until a page's Picture in Picture log holds an entry, and gives the
// whole log.
export async function pipLogWith(page, entry) {
  await page.waitForFunction((entry) => pipLog.includes(entry), {}, entry);
  return page.evaluate(() => pipLog);
}
