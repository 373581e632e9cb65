// The PiP button: one button for the page, in a closed shadow root under the
// document element. The page's styles cannot reach into it, its styles cannot
// leak out, and the page's layout does not see it. It is placed over
// whichever video is under the pointer, so videos added later need nothing.
"use strict";

var FloatmerePipButton = (() => {
  const buttonSize = { width: 40, height: 30 };
  const buttonInset = 12;
  let isEnabled = () => false;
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
      if (hovered) FloatmerePageVideos.toggle(hovered).then(refresh);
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
    const video = isEnabled() && pointer ? videoAt(pointer.x, pointer.y) : null;
    const rect = video?.getBoundingClientRect();
    const shown =
      video && FloatmerePageVideos.canGoPictureInPicture(video) && FloatmereVideoChoice.isBigEnough(rect.width, rect.height);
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

  // Follows the pointer from now on; isEnabled tells whether the user wants
  // the button. Returns the refresh to call when that changes.
  function start(enabled) {
    isEnabled = enabled;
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
    return refresh;
  }

  return { start };
})();
