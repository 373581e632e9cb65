// The shortcut: ⌥P (Alt+P off the Mac) toggles Picture in Picture for the
// page's main video, unless the user is typing in a text field.
"use strict";

var FloatmerePipShortcut = (() => {
  const nonTextInputs = new Set([
    "button", "checkbox", "color", "file", "hidden", "image", "radio", "range", "reset", "submit",
  ]);

  function isTextField(element) {
    if (!(element instanceof Element)) return false;
    if (element.isContentEditable || element instanceof HTMLTextAreaElement) return true;
    return element instanceof HTMLInputElement && !nonTextInputs.has(element.type);
  }

  // Listens from now on; isEnabled tells whether the user wants the shortcut.
  function start(isEnabled) {
    window.addEventListener(
      "keydown",
      (event) => {
        if (!isEnabled() || event.code !== "KeyP" || event.repeat) return;
        if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
        if (isTextField(event.composedPath()[0])) return;
        const video = document.pictureInPictureElement ?? FloatmerePageVideos.mainVideo();
        if (!video) return;
        // Option-P would otherwise type "π" wherever the page takes text.
        event.preventDefault();
        event.stopPropagation();
        FloatmerePageVideos.toggle(video);
      },
      { capture: true },
    );
  }

  return { start };
})();
