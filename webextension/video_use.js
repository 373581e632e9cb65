// What the user did with the page's videos: which one they last played or
// clicked, and which ones they played or unmuted themselves. A page plays
// and unmutes videos by script too; only what happens while the page holds
// the user's activation (navigator.userActivation), or where the engine
// does not say, right after a trusted press in the page, counts as theirs.
"use strict";

var FloatmereVideoUse = (() => {
  // A press gives the page this long to start a video in the user's name.
  const gestureWindow = 1000;
  const lastUse = new WeakMap();
  const chosen = new WeakSet();
  let lastGesture = -Infinity;

  function byUser() {
    return navigator.userActivation?.isActive ?? performance.now() - lastGesture < gestureWindow;
  }

  function mediaEvent(event) {
    const video = event.target;
    if (!(video instanceof HTMLVideoElement) || !byUser()) return;
    if (event.type === "play") {
      lastUse.set(video, Date.now());
      chosen.add(video);
    } else if (event.type === "pause") {
      // Stopped by the user, it no longer stands for what they watch.
      lastUse.delete(video);
    } else if (FloatmerePageVideos.isAudible(video)) {
      chosen.add(video);
    }
  }

  // Follows the user's input from now on. Media events do not leave a
  // shadow root: each root found is listened to as well.
  function start() {
    FloatmereComposedTree.listenEverywhere(["play", "pause", "volumechange"], mediaEvent, { capture: true });
    document.addEventListener(
      "pointerdown",
      (event) => {
        if (!event.isTrusted) return;
        lastGesture = performance.now();
        // Player controls drawn over a video are clicks on it too.
        const video = FloatmereComposedTree.videoAt(event.clientX, event.clientY);
        if (video) lastUse.set(video, Date.now());
      },
      { capture: true, passive: true },
    );
    window.addEventListener(
      "keydown",
      (event) => {
        if (event.isTrusted) lastGesture = performance.now();
      },
      { capture: true, passive: true },
    );
  }

  return {
    start,
    // When the user last played or clicked the video (Date.now()), or 0.
    lastUsed: (video) => lastUse.get(video) ?? 0,
    chosenByUser: (video) => chosen.has(video),
  };
})();
