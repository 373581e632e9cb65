// Keeps the three switches with the native host. The popup and every page
// ask here when they start; a change, which only the extension's own pages
// may ask for, goes to the host at once, or waits until the host answers
// again. The settings in force are published in storage, where pages follow
// them. When a frame's shortcut finds no video there, the tab's other
// frames are asked for theirs here, never through the page.
"use strict";

if (typeof importScripts === "function") importScripts("platform.js", "settings.js", "video_choice.js", "records.js");

(() => {
  const { api, sendToHost } = FloatmerePlatform;
  const ownOrigin = new URL(api.runtime.getURL(""));

  // Whether a message comes from one of the extension's own pages (the
  // popup) rather than from a content script, which runs in a web page's
  // process and may be forged by a page that took that process over.
  function isExtensionPage(sender) {
    if (sender.id !== api.runtime.id || typeof sender.url !== "string") return false;
    try {
      const url = new URL(sender.url);
      return url.protocol === ownOrigin.protocol && url.host === ownOrigin.host;
    } catch {
      return false;
    }
  }

  // One exchange with the host at a time, so that a change is never sent
  // while an earlier one is still on its way.
  let queue = Promise.resolve();

  // Sends the waiting changes (or, with none, a read), and publishes what is
  // in force: the host's answer, or, when the host is missing or answers
  // with an error, the waiting changes over what the host last confirmed.
  // The changes wait until the host answers without one.
  async function sync(change) {
    let pending = (await FloatmereRecords.get("pending")) ?? {};
    if (change) {
      pending = FloatmereSettings.withChange(pending, change.name, change.value);
      await FloatmereRecords.set("pending", pending);
    }
    const hasPending = Object.keys(pending).length > 0;
    let stored = null;
    let hostError = null;
    try {
      const reply = await sendToHost(hasPending ? { type: "set", settings: pending } : { type: "get" });
      stored = FloatmereSettings.fromReply(reply);
      // The host says what went wrong when it could not read or store the
      // settings; the popup shows that reason.
      if (typeof reply?.error === "string") hostError = reply.error;
    } catch {
      // The host is not installed, could not start or ended without answering.
    }
    let state;
    if (stored) {
      state = { settings: FloatmereSettings.effective(stored, {}), hostReachable: true, hostError };
      await FloatmereRecords.set("confirmed", state.settings);
      if (hasPending) await FloatmereRecords.remove("pending");
    } else {
      const confirmed = await FloatmereRecords.get("confirmed");
      state = {
        settings: FloatmereSettings.effective(confirmed, pending),
        hostReachable: hostError !== null,
        hostError,
      };
    }
    await api.storage.local.set({ state });
    return state;
  }

  // Every frame of every page asks when it starts, and each exchange starts
  // a host process: requests that arrive while a read waits its turn share
  // that read. A change queued behind it makes later requests wait for the
  // change.
  let waitingRead = null;

  function read() {
    if (!waitingRead) {
      const result = queue.then(() => {
        if (waitingRead === result) waitingRead = null;
        return sync(null);
      });
      waitingRead = result;
      queue = result.catch(() => {});
    }
    return waitingRead;
  }

  function change(name, value) {
    waitingRead = null;
    const result = queue.then(() => sync({ name, value }));
    queue = result.catch(() => {});
    return result;
  }

  // The frames of each tab where the content script runs, as they announce
  // themselves, kept in session storage (which content scripts cannot
  // reach) so that they outlive this background between its wake-ups.
  const framePrefix = (tabId) => `frame ${tabId} `;

  function rememberFrame(tabId, frameId) {
    api.storage.session.set({ [framePrefix(tabId) + frameId]: true }).catch(() => {});
  }

  function forgetFrame(tabId, frameId) {
    api.storage.session.remove(framePrefix(tabId) + frameId).catch(() => {});
  }

  async function framesOf(tabId) {
    const prefix = framePrefix(tabId);
    const keys = Object.keys(await api.storage.session.get(null)).filter((key) => key.startsWith(prefix));
    return keys.map((key) => Number(key.slice(prefix.length)));
  }

  api.tabs.onRemoved.addListener(async (tabId) => {
    const frames = await framesOf(tabId);
    await api.storage.session.remove(frames.map((frameId) => framePrefix(tabId) + frameId));
  });

  // The shortcut pressed in a frame without a video: the other frames of the
  // tab say what they have, and the one whose video is in Picture in
  // Picture, else the one with the tab's main video, toggles it.
  async function shortcutInTab(tabId, fromFrame) {
    const frames = (await framesOf(tabId)).filter((frameId) => frameId !== fromFrame);
    const answers = await Promise.all(
      frames.map((frameId) =>
        api.tabs.sendMessage(tabId, { kind: "shortcutCandidate" }, { frameId }).then(
          (answer) => (answer ? { ...answer, frameId, available: true } : null),
          () => {
            // The frame is gone, or went to a page without the extension.
            forgetFrame(tabId, frameId);
            return null;
          },
        ),
      ),
    );
    const offered = answers.filter(Boolean);
    const chosen =
      offered.find((answer) => answer.inPictureInPicture) ?? offered[FloatmereVideoChoice.mainVideo(offered)];
    if (chosen) api.tabs.sendMessage(tabId, { kind: "shortcutToggle" }, { frameId: chosen.frameId }).catch(() => {});
  }

  api.runtime.onMessage.addListener((message, sender, sendResponse) => {
    const fromExtensionPage = isExtensionPage(sender);
    if (message?.kind === "settings") {
      if (sender.tab && !fromExtensionPage) rememberFrame(sender.tab.id, sender.frameId);
      read().then(sendResponse);
      return true;
    }
    // Content scripts may only read.
    if (message?.kind === "set" && fromExtensionPage) {
      change(message.name, message.value).then(sendResponse);
      return true;
    }
    if (message?.kind === "shortcutInTab" && sender.tab) shortcutInTab(sender.tab.id, sender.frameId);
    return false;
  });
})();
