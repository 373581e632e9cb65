// Keeps the three switches with the native host. The popup and every page
// ask here when they start; a change goes to the host at once, or waits in
// the extension's storage until the host answers again. The settings in
// force are published in storage, where pages follow them.
"use strict";

if (typeof importScripts === "function") importScripts("platform.js", "settings.js");

(() => {
  const { api, sendToHost } = FloatmerePlatform;
  const storage = api.storage.local;

  // One exchange with the host at a time, so that a change is never sent
  // while an earlier one is still on its way.
  let queue = Promise.resolve();

  // Sends the waiting changes (or, with none, a read), and publishes what is
  // in force: the host's answer, or the defaults with the waiting changes
  // when the host is missing or failed.
  async function sync(change) {
    let { pending = {} } = await storage.get("pending");
    if (change) {
      pending = FloatmereSettings.withChange(pending, change.name, change.value);
      await storage.set({ pending });
    }
    const hasPending = Object.keys(pending).length > 0;
    let stored = null;
    let hostError = null;
    try {
      const reply = await sendToHost(hasPending ? { type: "set", settings: pending } : { type: "get" });
      stored = FloatmereSettings.fromReply(reply);
      // The host answers what actually stands, and says why when a change
      // could not be stored; the popup shows that reason.
      if (typeof reply?.error === "string") hostError = reply.error;
    } catch {
      // The host is not installed, could not start or ended without answering.
    }
    const state = stored
      ? { settings: FloatmereSettings.effective(stored, {}), hostReachable: true, hostError }
      : { settings: FloatmereSettings.effective({}, pending), hostReachable: false, hostError };
    if (stored && hasPending) await storage.remove("pending");
    await storage.set({ state });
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

  api.runtime.onMessage.addListener((message, _sender, sendResponse) => {
    if (message?.kind === "settings") {
      read().then(sendResponse);
      return true;
    }
    if (message?.kind === "set") {
      change(message.name, message.value).then(sendResponse);
      return true;
    }
    return false;
  });
})();
