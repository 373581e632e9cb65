// Which videos matter: the ones big enough to carry the PiP button, and the
// page's main video for the shortcut and the tab switch. Works on plain
// records so that it does not depend on a page.
"use strict";

var FloatmereVideoChoice = (() => {
  // Smaller players are mostly ads and previews; a button would cover them.
  const minWidth = 320;
  const minHeight = 180;

  function isBigEnough(width, height) {
    return width >= minWidth && height >= minHeight;
  }

  // The area of a rectangle ({left, top, right, bottom}) inside the viewport.
  function visibleArea(rect, viewportWidth, viewportHeight) {
    const width = Math.min(rect.right, viewportWidth) - Math.max(rect.left, 0);
    const height = Math.min(rect.bottom, viewportHeight) - Math.max(rect.top, 0);
    return width > 0 && height > 0 ? width * height : 0;
  }

  // The index of the main video among candidates ({playing, visibleArea,
  // available}), or -1 when there is none: the playing one (the most visible
  // when several play), else the largest visible one. Videos that cannot go
  // into Picture in Picture never count.
  function mainVideo(candidates) {
    let best = -1;
    const better = (a, b) =>
      a.playing !== b.playing ? a.playing : a.visibleArea > b.visibleArea;
    candidates.forEach((candidate, index) => {
      if (!candidate.available) return;
      if (!candidate.playing && candidate.visibleArea <= 0) return;
      if (best < 0 || better(candidate, candidates[best])) best = index;
    });
    return best;
  }

  return { minWidth, minHeight, isBigEnough, visibleArea, mainVideo };
})();
