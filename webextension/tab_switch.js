// Picture in Picture on tab switch, for a video playing with sound or one
// the user played or unmuted. Where the engine honours a video's automatic
// Picture in Picture, those videos are marked for it; where it
// sends the media session's "enterpictureinpicture" action on leaving the
// tab, the extension answers it. Both wait for a video to play, so pages
// without one keep their media session as it is.
"use strict";

var FloatmereTabSwitch = (() => {
  const marked = new WeakSet();
  let enteredOnLeave = null;
  let handlesAction = false;
  let isEnabled = () => false;

  function enterOnLeave() {
    const video = FloatmerePageVideos.mainVideo(FloatmereVideoChoice.followsTheUser);
    if (!video || document.pictureInPictureElement) return;
    video.requestPictureInPicture().then(
      () => {
        enteredOnLeave = video;
      },
      () => {},
    );
  }

  function mark(video, on) {
    if (on && FloatmereVideoChoice.followsTheUser(FloatmerePageVideos.candidateOf(video))) {
      video.autoPictureInPicture = true;
      marked.add(video);
    } else if (marked.has(video)) {
      video.autoPictureInPicture = false;
      marked.delete(video);
    }
  }

  function handleAction(on) {
    if (on === handlesAction || !navigator.mediaSession) return;
    try {
      navigator.mediaSession.setActionHandler("enterpictureinpicture", on ? enterOnLeave : null);
      handlesAction = on;
    } catch {
      // The engine does not send this action.
    }
  }

  // The switch turned: every video of the page is weighed again.
  function update() {
    const on = isEnabled();
    if ("autoPictureInPicture" in HTMLVideoElement.prototype)
      for (const video of FloatmerePageVideos.all()) mark(video, on);
    if (!on || (!handlesAction && FloatmerePageVideos.all().some(FloatmerePageVideos.isPlaying))) handleAction(on);
  }

  // A video played or its volume changed: only that video is weighed again,
  // so that a busy page's media events cost next to nothing.
  function mediaChanged(event) {
    const video = event.target;
    if (!(video instanceof HTMLVideoElement)) return;
    const on = isEnabled();
    if ("autoPictureInPicture" in video) mark(video, on);
    if (on && FloatmerePageVideos.isPlaying(video)) handleAction(true);
  }

  // Follows the page's videos from now on; isEnabled tells whether the user
  // wants the feature. Returns the update to call when that changes.
  function start(enabled) {
    isEnabled = enabled;
    // Playing, muting and unmuting decide which videos may follow the user.
    // Media events do not leave their shadow root: each root found is
    // listened to as well.
    FloatmereComposedTree.listenEverywhere(["play", "volumechange"], mediaChanged, { capture: true });
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState !== "visible" || !enteredOnLeave) return;
      // Coming back to the tab brings the video back into the page.
      if (FloatmereComposedTree.pictureInPictureElement() === enteredOnLeave)
        document.exitPictureInPicture().catch(() => {});
      enteredOnLeave = null;
    });
    return update;
  }

  return { start };
})();
