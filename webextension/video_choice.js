// Which videos matter: the ones big enough to carry the PiP button, the
// page's main video for the shortcut and the tab switch, and the ones that
// may follow the user out of their tab. Works on plain records so that it
// does not depend on a page.
"use strict";

var FloatmereVideoChoice = (() => {
  // Smaller players are mostly ads and previews; a button would cover them.
  const minWidth = 320;
  const minHeight = 180;
  // Smaller videos are tracking pixels, previews and decorations, never
  // what a user means by the page's video.
  const mainMinWidth = 160;
  const mainMinHeight = 90;

  function isBigEnough(width, height) {
    return width >= minWidth && height >= minHeight;
  }

  // The area of a rectangle ({left, top, right, bottom}) inside the viewport.
  function visibleArea(rect, viewportWidth, viewportHeight) {
    const width = Math.min(rect.right, viewportWidth) - Math.max(rect.left, 0);
    const height = Math.min(rect.bottom, viewportHeight) - Math.max(rect.top, 0);
    return width > 0 && height > 0 ? width * height : 0;
  }

  // Whether a candidate may be the main video at all: it can go into
  // Picture in Picture, part of it shows, and it is at least 160 × 90.
  function counts(candidate) {
    return (
      candidate.available &&
      candidate.visibleArea > 0 &&
      candidate.width >= mainMinWidth &&
      candidate.height >= mainMinHeight
    );
  }

  // What makes one candidate come before another, the first difference
  // deciding: the one the user last played or clicked, then audible and
  // playing, then playing, then the larger part in view.
  const ranks = [
    (candidate) => candidate.lastUsed,
    (candidate) => candidate.playing && candidate.audible,
    (candidate) => candidate.playing,
    (candidate) => candidate.visibleArea,
  ];

  function before(a, b) {
    for (const rank of ranks) {
      const [x, y] = [Number(rank(a)), Number(rank(b))];
      if (x !== y) return x > y;
    }
    return false;
  }

  // The index of the main video among candidates ({available, width,
  // height, visibleArea, playing, audible, lastUsed}, lastUsed 0 for a video
  // the user never played or clicked, else the time they last did), or -1
  // when none counts. Of equals, the first.
  function mainVideo(candidates) {
    let best = -1;
    candidates.forEach((candidate, index) => {
      if (!counts(candidate)) return;
      if (best < 0 || before(candidate, candidates[best])) best = index;
    });
    return best;
  }

  // Whether a video follows the user into Picture in Picture when they
  // leave its tab: it plays, with sound or because the user played or
  // unmuted it. A muted autoplay nobody asked for stays.
  function followsTheUser(candidate) {
    return candidate.playing && (candidate.audible || candidate.chosenByUser);
  }

  return { minWidth, minHeight, isBigEnough, visibleArea, mainVideo, followsTheUser };
})();
