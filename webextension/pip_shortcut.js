// The shortcut: ⌥P (Alt+P off the Mac) toggles Picture in Picture for the
// page's main video, unless the user is typing. When the frame the key goes
// to has no video, the extension's background asks the tab's other frames
// for theirs.
"use strict";

var FloatmerePipShortcut = (() => {
  const { api } = FloatmerePlatform;
  const nonTextInputs = new Set([
    "button", "checkbox", "color", "file", "hidden", "image", "radio", "range", "reset", "submit",
  ]);
  let isEnabled = () => false;
  // The key press that is the shortcut unless the page claims it or the
  // browser types with it before the key comes up.
  let pressed = null;

  function isTextField(element) {
    if (!(element instanceof Element)) return false;
    if (element.isContentEditable || element instanceof HTMLTextAreaElement) return true;
    return element instanceof HTMLInputElement && !nonTextInputs.has(element.type);
  }

  // Takes the video in Picture in Picture out, else puts the main video in.
  // Returns whether this frame had a video to act on.
  function toggleHere() {
    const video = FloatmereComposedTree.pictureInPictureElement() ?? FloatmerePageVideos.mainVideo();
    if (!video) return false;
    FloatmerePageVideos.toggle(video);
    return true;
  }

  // What this frame offers the tab's choice: whether its video is in
  // Picture in Picture, else its main video as FloatmereVideoChoice weighs
  // it; null without either.
  function candidate() {
    if (FloatmereComposedTree.pictureInPictureElement()) return { inPictureInPicture: true };
    const main = FloatmerePageVideos.mainCandidate();
    return main && { inPictureInPicture: false, ...main.candidate };
  }

  // Listens from now on; enabled tells whether the user wants the shortcut.
  // Started before the page's own scripts run, so that its listeners come
  // first on the window and no handler of the site's can keep a press from
  // them. Only the user's own keys count: a page that presses ⌥P by script
  // learns nothing of the extension.
  function start(enabled) {
    isEnabled = enabled;
    window.addEventListener(
      "keydown",
      (event) => {
        pressed = null;
        if (!event.isTrusted || !isEnabled() || event.code !== "KeyP" || event.repeat) return;
        if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
        if (isTextField(FloatmereComposedTree.keyTarget(event))) return;
        // The key goes on to the page untouched: where it types (Option-P
        // is "π" on a Mac), the character must not be lost, and a site that
        // takes ⌥P for itself says so by preventing it.
        pressed = event;
      },
      { capture: true },
    );
    // Text about to be typed is the browser's own word that the user is
    // typing, even in a field the extension cannot see (a closed shadow
    // root where the engine hides those): the press is theirs.
    window.addEventListener(
      "beforeinput",
      (event) => {
        if (event.isTrusted) pressed = null;
      },
      { capture: true },
    );
    // Picture in Picture opens as the key comes up, after the press went
    // through the page and still within the activation it gave the page.
    window.addEventListener(
      "keyup",
      (event) => {
        if (!event.isTrusted || !pressed || event.code !== pressed.code) return;
        const press = pressed;
        pressed = null;
        if (press.defaultPrevented) return;
        if (!toggleHere()) api.runtime.sendMessage({ kind: "shortcutInTab" }).catch(() => {});
      },
      { capture: true },
    );
    window.addEventListener("blur", () => {
      pressed = null;
    });
    // The background's side of the tab's choice.
    api.runtime.onMessage.addListener((message, _sender, sendResponse) => {
      if (message?.kind === "shortcutCandidate") sendResponse(isEnabled() ? candidate() : null);
      else if (message?.kind === "shortcutToggle" && isEnabled()) toggleHere();
      return false;
    });
  }

  return { start };
})();
