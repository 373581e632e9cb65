// The one place where browsers differ for this extension: the API namespace,
// the native host messages go to, and what the engine lets an extension do
// with Picture in Picture.
"use strict";

var FloatmerePlatform = (() => {
  const api = globalThis.browser ?? globalThis.chrome;

  // Safari delivers native messages to the app extension the web extension
  // ships in; the other browsers start the host their manifest names.
  const isSafari = api.runtime.getURL("").startsWith("safari-web-extension:");
  const hostName = isSafari ? "com.quenwick.Floatmere.Safari.Extension" : "com.quenwick.floatmere";

  function sendToHost(message) {
    return api.runtime.sendNativeMessage(hostName, message);
  }

  // Whether the engine lets an extension open Picture in Picture for a
  // video at all: Firefox keeps it to its own controls.
  function canOpenPictureInPicture() {
    return "requestPictureInPicture" in (globalThis.HTMLVideoElement?.prototype ?? {});
  }

  // Whether the engine opens Picture in Picture when the user leaves a tab
  // for a page that asks for it: through the video's automatic Picture in
  // Picture, or by sending the media session's "enterpictureinpicture"
  // action. An engine that does not know the action refuses a handler for
  // it; the probe clears the calling document's handler, so it belongs in
  // the extension's own pages, never in a web page.
  function canOpenOnTabSwitch() {
    if (!canOpenPictureInPicture()) return false;
    if ("autoPictureInPicture" in HTMLVideoElement.prototype) return true;
    const session = globalThis.navigator?.mediaSession;
    if (!session) return false;
    try {
      session.setActionHandler("enterpictureinpicture", null);
      return true;
    } catch {
      return false;
    }
  }

  // An element's shadow root, open or closed. Content scripts may see
  // closed roots through Chromium's dom API or Firefox's
  // openOrClosedShadowRoot; where the engine offers neither, only open ones.
  // Which way is chosen at the first element: a page adds elements by the
  // thousand, and each look at one costs.
  const domApi = api.dom ?? globalThis.chrome?.dom;
  let lookUpShadowRoot = null;
  function chooseLookUp(element) {
    if (typeof domApi?.openOrClosedShadowRoot === "function")
      return (host) => domApi.openOrClosedShadowRoot(host) ?? null;
    if ("openOrClosedShadowRoot" in element) return (host) => host.openOrClosedShadowRoot ?? null;
    return (host) => host.shadowRoot;
  }
  function shadowRootOf(element) {
    if (!(element instanceof HTMLElement)) return null;
    lookUpShadowRoot ??= chooseLookUp(element);
    return lookUpShadowRoot(element);
  }

  // Where the engine runs shadow_root_hook.js in the page's own world before
  // the content scripts, it tells of each shadow root the page attaches:
  // listener hears the host, a hint the page could send as well. Returns
  // whether the script is there, which it answers when asked here. Called as
  // the content scripts start, before any of the page's scripts runs, so that
  // the page can neither answer nor hear the question; its own messages are
  // kept from the page's listeners too.
  function listenForShadowRoots(listener) {
    const type = "floatmere-shadow-root";
    let answered = false;
    window.addEventListener(
      type,
      (event) => {
        event.stopImmediatePropagation();
        const host = event.relatedTarget;
        if (host === null) answered = true;
        else if (host instanceof Element) listener(host);
      },
      { capture: true },
    );
    window.dispatchEvent(new Event(type));
    return answered;
  }

  // Option-P on a Mac, Alt-P elsewhere: the same key, named as the keyboard
  // names it.
  function shortcutLabel() {
    return /^Mac/.test(globalThis.navigator?.platform ?? "") ? "⌥P" : "Alt+P";
  }

  return {
    api,
    isSafari,
    hostName,
    sendToHost,
    canOpenPictureInPicture,
    canOpenOnTabSwitch,
    shadowRootOf,
    listenForShadowRoots,
    shortcutLabel,
  };
})();
