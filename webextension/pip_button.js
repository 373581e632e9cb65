// The PiP button: one button for the page, in a closed shadow root under the
// document element. The page's styles cannot reach into it, its styles cannot
// leak out, and the page's layout does not see it. It is placed over
// whichever video is under the pointer, so videos added later need nothing,
// and only while it shows is it in the page at all.
"use strict";

var FloatmerePipButton = (() => {
  const buttonSize = { width: 40, height: 30 };
  const buttonInset = 12;
  // Probe points across a place at most this far apart, so that no control
  // a user could aim at fits between them.
  const probeSpacing = 8;
  // An element this much of the video's size in both directions is the
  // player's surface (which plays and pauses on a click), not a control.
  const surfaceShare = 0.9;
  // While nothing tells that the page changed under the button, this many
  // of the last probe's points are asked again, in turn, at most this often
  // (ms), so that what no change report names (a reflow, a script's
  // animation) is still seen within a fraction of a second. A frame's first
  // hit test costs the most: fewer frames with any count more than fewer
  // points.
  const rechecks = { points: 4, every: 50 };
  // Beyond this many elements added over a frame, probing afresh is cheaper
  // than looking at each.
  const arrivalsToLookAt = 100;
  // What takes a click: links, form controls, and what the page marks as a
  // control for assistive technology or the keyboard.
  const controlSelector = [
    "a[href]", "area[href]", "button", "input:not([type=hidden])", "select", "textarea", "label", "summary",
    "iframe", "[contenteditable]:not([contenteditable=false])", "[onclick]", "[tabindex]:not([tabindex^='-'])",
    ...["button", "link", "checkbox", "radio", "switch", "slider", "tab", "menuitem", "option", "combobox"].map(
      (role) => `[role=${role}]`,
    ),
  ].join(", ");

  let isEnabled = () => false;
  let overlay = null;
  let hovered = null;
  // Where the pointer is, with the element the engine found under it there.
  let pointer = null;
  let refreshing = false;
  // The last probe's answer for the video under the pointer, kept while the
  // pointer moves over it and the page under the button stays as it was:
  // { video, rect, place, checks, next }, each check a point with the
  // element the probe found top-most there.
  let probed = null;
  // The video found under the pointer last, with the element the engine
  // found under it then.
  let pointed = null;
  // Set when the page changed in a way that may move what lies under the
  // button; what the page added since, to see whether it is over the video.
  let pageChanged = false;
  const arrivals = new Set();

  function hostStyle(place) {
    // Clicks pass through the host; only the button itself takes them.
    return (
      "all: initial !important; position: fixed !important; z-index: 2147483647 !important; " +
      "display: block !important; pointer-events: none !important; " +
      `width: ${buttonSize.width}px !important; height: ${buttonSize.height}px !important; ` +
      `left: ${place.left}px !important; top: ${place.top}px !important;`
    );
  }

  function createOverlay() {
    const host = document.createElement("floatmere-pip-button");
    const root = host.attachShadow({ mode: "closed" });
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(`
      :host { all: initial; }
      button {
        all: initial; box-sizing: border-box; display: flex; align-items: center; justify-content: center;
        width: ${buttonSize.width}px; height: ${buttonSize.height}px; border-radius: 8px; cursor: pointer;
        pointer-events: auto;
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

    // The video under the button now, not the one it was placed for: a
    // single-page site may have replaced that since.
    button.addEventListener("click", (event) => {
      event.stopPropagation();
      if (!event.isTrusted) return;
      pointer = { x: event.clientX, y: event.clientY, target: null };
      refresh();
      if (hovered && isOverButton(pointer)) FloatmerePageVideos.toggle(hovered).then(refresh);
    });
    // The page hears nothing of presses on the button: a player that pauses
    // on a click must not see this one.
    for (const type of ["pointerdown", "pointerup", "mousedown", "mouseup", "dblclick", "contextmenu"])
      button.addEventListener(type, (event) => event.stopPropagation());
    return { host, button };
  }

  function holdsPoint(box, x, y) {
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
  }

  function isOverButton({ x, y }) {
    const box = overlay.button.getBoundingClientRect();
    return overlay.host.isConnected && holdsPoint(box, x, y);
  }

  // Where the button's host goes: under the document element, or in full
  // screen inside the full-screen element, which alone shows then. A
  // full-screen video shows nothing over it: null.
  function hostParent() {
    const fullscreen = FloatmereComposedTree.fullscreenElement();
    if (!fullscreen) return document.documentElement;
    if (fullscreen instanceof HTMLVideoElement) return null;
    return FloatmerePlatform.shadowRootOf(fullscreen) ?? fullscreen;
  }

  // The video under the pointer. The last one found still is while the
  // pointer moves over the same element inside it and nothing changed: the
  // engine's own hit test for the move found what the extension's would.
  function videoUnderPointer() {
    const { x, y, target } = pointer;
    const last = pointed?.video;
    if (last && target && pointed.target === target && !pageChanged && last.isConnected) {
      if (holdsPoint(last.getBoundingClientRect(), x, y)) return last;
    }
    pointed = { target, video: FloatmereComposedTree.videoAt(x, y) };
    return pointed.video;
  }

  // The places the button may take over a video, in the order it tries
  // them: the corners, then the middle of the top edge.
  function places(rect) {
    const left = rect.left + buttonInset;
    const right = rect.right - buttonInset - buttonSize.width;
    const top = rect.top + buttonInset;
    const bottom = rect.bottom - buttonInset - buttonSize.height;
    return [
      { left, top },
      { left: right, top },
      { left, top: bottom },
      { left: right, top: bottom },
      { left: rect.left + (rect.width - buttonSize.width) / 2, top },
    ];
  }

  // Whether a click on the element, the top-most under some point over the
  // video, is meant for the page: the element or one of its ancestors below
  // the player's own is a control, and not the player's whole surface.
  function takesClicks(element, videoAncestors, rect) {
    for (let node = element; node && !videoAncestors.has(node); node = FloatmereComposedTree.parentOf(node)) {
      const box = node.getBoundingClientRect();
      if (box.width >= rect.width * surfaceShare && box.height >= rect.height * surfaceShare) continue;
      if (node.matches(controlSelector) || getComputedStyle(node).cursor === "pointer") return true;
    }
    return false;
  }

  // The top-most element of the page at a point, through the button where
  // it shows now.
  function pageElementAt(x, y) {
    return FloatmereComposedTree.elementFromPoint(x, y, overlay?.host.isConnected ? overlay.host : null);
  }

  // The first place where no element of the page that takes clicks lies
  // under the button, or null when there is none, with what shows that: the
  // top-most element at each point of that place and at the point of each
  // place before it that met a control. The probes look through the button
  // where it shows now.
  function freePlace(video, rect) {
    const videoAncestors = new Set();
    for (let node = video; node; node = FloatmereComposedTree.parentOf(node)) videoAncestors.add(node);
    const verdicts = new Map();
    const isControl = (element) => {
      if (!element) return false;
      if (!verdicts.has(element)) verdicts.set(element, takesClicks(element, videoAncestors, rect));
      return verdicts.get(element);
    };
    const steps = (size) => Math.ceil((size - 2) / probeSpacing);
    const probes = [];
    for (let i = 0; i <= steps(buttonSize.width); i++)
      for (let j = 0; j <= steps(buttonSize.height); j++)
        probes.push({
          x: 1 + ((buttonSize.width - 2) * i) / steps(buttonSize.width),
          y: 1 + ((buttonSize.height - 2) * j) / steps(buttonSize.height),
        });
    const checks = [];
    const isFree = (place) =>
      probes.every((probe) => {
        const x = place.left + probe.x;
        const y = place.top + probe.y;
        const element = pageElementAt(x, y);
        checks.push({ x, y, element });
        return !isControl(element);
      });
    // Of a place that met a control, only the point that met it.
    const isFreeKeepingWhy = (place) => {
      const start = checks.length;
      if (isFree(place)) return true;
      checks.splice(start, checks.length - start - 1);
      return false;
    };
    const place = places(rect).find(isFreeKeepingWhy) ?? null;
    return { place, checks };
  }

  const sameBox = (a, b) => a.left === b.left && a.top === b.top && a.width === b.width && a.height === b.height;
  const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

  // Whether the last probe still answers for the video: nothing reported
  // changed under it, what was found is still in the page, and the points
  // asked again in turn find what they found.
  function stillHolds(video, rect) {
    if (!probed || probed.video !== video || pageChanged || !sameBox(probed.rect, rect)) return false;
    for (const element of arrivals)
      if (element.isConnected && overlaps(element.getBoundingClientRect(), rect)) return false;
    const { checks } = probed;
    if (checks.some(({ element }) => element && !element.isConnected)) return false;
    const now = performance.now();
    if (now - probed.checkedAt < rechecks.every) return true;
    probed.checkedAt = now;
    for (let i = 0; i < Math.min(rechecks.points, checks.length); i++) {
      const { x, y, element } = checks[probed.next];
      probed.next = (probed.next + 1) % checks.length;
      if (pageElementAt(x, y) !== element) return false;
    }
    return true;
  }

  function placeFor(video, rect) {
    if (!stillHolds(video, rect))
      probed = { video, rect, next: 0, checkedAt: performance.now(), ...freePlace(video, rect) };
    pageChanged = false;
    arrivals.clear();
    return probed.place;
  }

  // What the page changed, as far as it may matter to the last probe. The
  // button's own place does not count; its label changes seldom enough.
  function pageMutated(records) {
    if (!probed || pageChanged) return;
    for (const record of records) {
      if (record.target === overlay?.host) continue;
      if (record.type === "attributes") {
        pageChanged = true;
        return;
      }
      // The button coming and going.
      const { addedNodes, removedNodes } = record;
      if (addedNodes.length + removedNodes.length === 1 && (addedNodes[0] ?? removedNodes[0]) === overlay?.host)
        continue;
      arrivals.add(record.target);
      for (const node of record.addedNodes) if (node.nodeType === Node.ELEMENT_NODE) arrivals.add(node);
    }
    if (arrivals.size > arrivalsToLookAt) pageChanged = true;
  }

  function refresh() {
    const parent = hostParent();
    const video = isEnabled() && pointer && parent ? videoUnderPointer() : null;
    const rect = video?.getBoundingClientRect();
    const eligible =
      video && FloatmerePageVideos.canGoPictureInPicture(video) && FloatmereVideoChoice.isBigEnough(rect.width, rect.height);
    const place = eligible ? placeFor(video, rect) : null;
    hovered = place ? video : null;
    if (!place) {
      overlay?.host.remove();
      return;
    }
    overlay ??= createOverlay();
    const style = hostStyle(place);
    if (overlay.host.getAttribute("style") !== style) overlay.host.setAttribute("style", style);
    const label =
      FloatmereComposedTree.pictureInPictureElement() === video ? "Exit Picture in Picture" : "Picture in Picture";
    if (overlay.button.title !== label) {
      overlay.button.setAttribute("aria-label", label);
      overlay.button.title = label;
    }
    // The page may have replaced the document's content since.
    if (overlay.host.parentNode !== parent) parent.append(overlay.host);
  }

  function refreshNow() {
    if (!refreshing) return;
    afterLayout.disconnect();
    refreshing = false;
    refresh();
  }

  // The button follows once the page's next layout is done: a resize
  // observer is told then, after layout and before paint, so the hit tests
  // find the layout made and force none of their own on a busy page. A new
  // observation of an element with a box is reported once; where there is
  // none to observe, the frame after next refreshes.
  const afterLayout = new ResizeObserver(refreshNow);

  function scheduleRefresh() {
    if (refreshing) return;
    refreshing = true;
    if (document.documentElement) afterLayout.observe(document.documentElement);
    requestAnimationFrame(() => requestAnimationFrame(refreshNow));
  }

  // Follows the pointer from now on; isEnabled tells whether the user wants
  // the button. Returns the refresh to call when that changes. Only the
  // user's own pointer counts: a page that moves a pointer by script learns
  // nothing of the extension.
  function start(enabled) {
    isEnabled = enabled;
    FloatmereComposedTree.onChange(pageMutated);
    const changedAll = () => {
      pageChanged = true;
      scheduleRefresh();
    };
    document.addEventListener(
      "pointermove",
      (event) => {
        if (!event.isTrusted) return;
        pointer = { x: event.clientX, y: event.clientY, target: event.composedPath()[0] };
        scheduleRefresh();
      },
      { capture: true, passive: true },
    );
    document.addEventListener(
      "pointerout",
      (event) => {
        if (!event.isTrusted || event.relatedTarget) return;
        pointer = null;
        scheduleRefresh();
      },
      { capture: true, passive: true },
    );
    // A new element under the pointer may show what hovering it shows.
    document.addEventListener(
      "pointerover",
      (event) => {
        if (event.isTrusted) pageChanged = true;
      },
      { capture: true, passive: true },
    );
    // What a transition or an animation moved ends where it stays.
    FloatmereComposedTree.listenEverywhere(["transitionend", "animationend"], changedAll, {
      capture: true,
      passive: true,
    });
    document.addEventListener("scroll", changedAll, { capture: true, passive: true });
    window.addEventListener("resize", changedAll, { passive: true });
    for (const type of ["enterpictureinpicture", "leavepictureinpicture", "fullscreenchange"])
      document.addEventListener(type, changedAll, { capture: true });
    return refresh;
  }

  return { start };
})();
