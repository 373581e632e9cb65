// Loaded by the browser tests only, as a content script of the extension
// under test on forged_change.html. Like code in a compromised renderer, it
// tries both ways a content script has to change a setting: asking the
// background to turn the PiP button off, and writing a waiting change and
// confirmed settings into the extension's storage, which content scripts
// may write. Then it reads the settings, as any page's content script does,
// and leaves the answers on the page for the test.
"use strict";

(async () => {
  const api = globalThis.browser ?? globalThis.chrome;
  const answer = (promise) =>
    promise.then(
      (value) => value ?? null,
      (error) => ({ refused: String(error?.message ?? error) }),
    );
  const off = { pipButton: false };
  const set = await answer(api.runtime.sendMessage({ kind: "set", name: "pipButton", value: false }));
  await api.storage.local.set({ pending: off, confirmed: { pipOnTabSwitch: true, pipShortcut: true, ...off } });
  const read = await answer(api.runtime.sendMessage({ kind: "settings" }));
  document.documentElement.dataset.forgedAnswers = JSON.stringify({ set, read });
})();
