// In every page: the PiP button over the video under the pointer, the
// shortcut (⌥P, Alt+P off the Mac) for the page's main video, and Picture in
// Picture when the user leaves the tab while a video plays.
"use strict";

(() => {
  const { api } = FloatmerePlatform;
  // Where the engine keeps Picture in Picture to its own controls there is
  // nothing for the extension to do in a page.
  if (!FloatmerePlatform.canOpenPictureInPicture()) return;

  let settings = { ...FloatmereSettings.defaults };

  function isPlaying(video) {
    return !video.paused && !video.ended;
  }

  function canGoPictureInPicture(video) {
    return (
      document.pictureInPictureEnabled &&
      !video.disablePictureInPicture &&
      video.readyState >= HTMLMediaElement.HAVE_METADATA &&
      video.videoWidth > 0
    );
  }

  function toggle(video) {
    const request =
      document.pictureInPictureElement === video
        ? document.exitPictureInPicture()
        : video.requestPictureInPicture();
    // A refusal (no user gesture, the site's permissions policy) leaves the
    // video where it is; there is nobody to tell.
    return request.catch(() => {});
  }

  function mainVideo() {
    const videos = [...document.querySelectorAll("video")];
    const index = FloatmereVideoChoice.mainVideo(
      videos.map((video) => ({
        playing: isPlaying(video),
        visibleArea: FloatmereVideoChoice.visibleArea(
          video.getBoundingClientRect(),
          window.innerWidth,
          window.innerHeight,
        ),
        available: canGoPictureInPicture(video),
      })),
    );
    return index < 0 ? null : videos[index];
  }

  // ---- The PiP button -------------------------------------------------
  // One button for the page, in a closed shadow root under the document
  // element: the page's styles cannot reach into it, its styles cannot leak
  // out, and the page's layout does not see it. It is placed over whichever
  // video is under the pointer, so videos added later need nothing.

  const buttonSize = { width: 40, height: 30 };
  const buttonInset = 12;
  let overlay = null;
  let hovered = null;
  let pointer = null;
  let frame = 0;

  function hostStyle(rect) {
    const placement = rect
      ? `display: block !important; left: ${rect.left + buttonInset}px !important; ` +
        `top: ${rect.top + buttonInset}px !important;`
      : "display: none !important;";
    return (
      "all: initial !important; position: fixed !important; z-index: 2147483647 !important; " +
      `width: ${buttonSize.width}px !important; height: ${buttonSize.height}px !important; ` +
      placement
    );
  }

  function createOverlay() {
    const host = document.createElement("floatmere-pip-button");
    host.setAttribute("style", hostStyle(null));
    const root = host.attachShadow({ mode: "closed" });
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(`
      :host { all: initial; }
      button {
        all: initial; box-sizing: border-box; display: flex; align-items: center; justify-content: center;
        width: ${buttonSize.width}px; height: ${buttonSize.height}px; border-radius: 8px; cursor: pointer;
        background: rgba(20, 20, 24, 0.72); color: #fff; border: 1px solid rgba(255, 255, 255, 0.25);
      }
      button:hover { background: rgba(20, 20, 24, 0.9); }
      button:focus-visible { outline: 2px solid #4c9aff; outline-offset: 1px; }
      svg { width: 22px; height: 16px; fill: none; stroke: currentColor; stroke-width: 1.6; }
      .inner { fill: currentColor; stroke: none; }
    `);
    root.adoptedStyleSheets = [sheet];
    const button = document.createElement("button");
    button.type = "button";
    const svgNS = "http://www.w3.org/2000/svg";
    const icon = document.createElementNS(svgNS, "svg");
    icon.setAttribute("viewBox", "0 0 22 16");
    icon.setAttribute("aria-hidden", "true");
    const frameRect = document.createElementNS(svgNS, "rect");
    for (const [name, value] of Object.entries({ x: 1, y: 1, width: 20, height: 14, rx: 2 }))
      frameRect.setAttribute(name, value);
    const innerRect = document.createElementNS(svgNS, "rect");
    for (const [name, value] of Object.entries({ x: 11, y: 8, width: 8, height: 5, rx: 1, class: "inner" }))
      innerRect.setAttribute(name, value);
    icon.append(frameRect, innerRect);
    button.append(icon);
    root.append(button);

    button.addEventListener("click", (event) => {
      event.stopPropagation();
      if (hovered) toggle(hovered).then(refresh);
    });
    // The page hears nothing of presses on the button: a player that pauses
    // on a click must not see this one.
    for (const type of ["pointerdown", "pointerup", "mousedown", "mouseup", "dblclick", "contextmenu"])
      button.addEventListener(type, (event) => event.stopPropagation());
    document.documentElement.append(host);
    return { host, button };
  }

  function videoAt(x, y) {
    return document.elementsFromPoint(x, y).find((element) => element instanceof HTMLVideoElement) ?? null;
  }

  function refresh() {
    const video = settings.pipButton && pointer ? videoAt(pointer.x, pointer.y) : null;
    const rect = video?.getBoundingClientRect();
    const shown =
      video && canGoPictureInPicture(video) && FloatmereVideoChoice.isBigEnough(rect.width, rect.height);
    hovered = shown ? video : null;
    if (!shown && !overlay) return;
    overlay ??= createOverlay();
    // The page may have replaced the document's content since.
    if (!overlay.host.isConnected) document.documentElement.append(overlay.host);
    overlay.host.setAttribute("style", hostStyle(shown ? rect : null));
    const label =
      shown && document.pictureInPictureElement === video ? "Exit Picture in Picture" : "Picture in Picture";
    overlay.button.setAttribute("aria-label", label);
    overlay.button.title = label;
  }

  function scheduleRefresh() {
    frame ||= requestAnimationFrame(() => {
      frame = 0;
      refresh();
    });
  }

  document.addEventListener(
    "pointermove",
    (event) => {
      pointer = { x: event.clientX, y: event.clientY };
      scheduleRefresh();
    },
    { capture: true, passive: true },
  );
  document.addEventListener(
    "pointerout",
    (event) => {
      if (event.relatedTarget) return;
      pointer = null;
      scheduleRefresh();
    },
    { capture: true, passive: true },
  );
  document.addEventListener("scroll", scheduleRefresh, { capture: true, passive: true });
  window.addEventListener("resize", scheduleRefresh, { passive: true });
  for (const type of ["enterpictureinpicture", "leavepictureinpicture"])
    document.addEventListener(type, scheduleRefresh, { capture: true });

  // ---- The shortcut ---------------------------------------------------

  const nonTextInputs = new Set(["button", "checkbox", "color", "file", "hidden", "image", "radio", "range", "reset", "submit"]);

  function isTextField(element) {
    if (!(element instanceof Element)) return false;
    if (element.isContentEditable || element instanceof HTMLTextAreaElement) return true;
    return element instanceof HTMLInputElement && !nonTextInputs.has(element.type);
  }

  window.addEventListener(
    "keydown",
    (event) => {
      if (!settings.pipShortcut || event.code !== "KeyP" || event.repeat) return;
      if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      if (isTextField(event.composedPath()[0])) return;
      const video = document.pictureInPictureElement ?? mainVideo();
      if (!video) return;
      // Option-P would otherwise type "π" wherever the page takes text.
      event.preventDefault();
      event.stopPropagation();
      toggle(video);
    },
    { capture: true },
  );

  // ---- Picture in Picture on tab switch -------------------------------
  // Where the engine honours a video's automatic Picture in Picture, the
  // playing video is marked for it; where it sends the media session's
  // "enterpictureinpicture" action on leaving the tab, the extension answers
  // it. Both wait for a video to play, so pages without one keep their media
  // session as it is.

  const marked = new WeakSet();
  let enteredOnLeave = null;
  let handlesAction = false;

  function enterOnLeave() {
    const video = mainVideo();
    if (!video || !isPlaying(video) || document.pictureInPictureElement) return;
    video.requestPictureInPicture().then(
      () => {
        enteredOnLeave = video;
      },
      () => {},
    );
  }

  function updateTabSwitch() {
    const on = settings.pipOnTabSwitch;
    for (const video of document.querySelectorAll("video")) {
      if (!("autoPictureInPicture" in video)) break;
      if (on && isPlaying(video)) {
        video.autoPictureInPicture = true;
        marked.add(video);
      } else if (!on && marked.has(video)) {
        video.autoPictureInPicture = false;
        marked.delete(video);
      }
    }
    if (on === handlesAction || !navigator.mediaSession) return;
    if (on && ![...document.querySelectorAll("video")].some(isPlaying)) return;
    try {
      navigator.mediaSession.setActionHandler("enterpictureinpicture", on ? enterOnLeave : null);
      handlesAction = on;
    } catch {
      // The engine does not send this action.
    }
  }

  document.addEventListener("play", updateTabSwitch, { capture: true });
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState !== "visible" || !enteredOnLeave) return;
    // Coming back to the tab brings the video back into the page.
    if (document.pictureInPictureElement === enteredOnLeave) document.exitPictureInPicture().catch(() => {});
    enteredOnLeave = null;
  });

  // ---- Settings -------------------------------------------------------

  function apply(state) {
    if (!state?.settings) return;
    settings = state.settings;
    updateTabSwitch();
    refresh();
  }

  api.runtime.sendMessage({ kind: "settings" }).then(apply, () => {});
  api.storage.onChanged.addListener((changes, area) => {
    if (area === "local" && changes.state) apply(changes.state.newValue);
  });
})();
