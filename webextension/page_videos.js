// The page's videos as Picture in Picture sees them: which can go there,
// which is the main one, and the request that toggles one. Videos inside
// shadow roots count as much as the document's own.
"use strict";

var FloatmerePageVideos = (() => {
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
      FloatmereComposedTree.pictureInPictureElement() === video
        ? document.exitPictureInPicture()
        : video.requestPictureInPicture();
    // A refusal (no user gesture, the site's permissions policy) leaves the
    // video where it is; there is nobody to tell.
    return request.catch(() => {});
  }

  function all() {
    return FloatmereComposedTree.querySelectorAll("video");
  }

  // The page's main video with what made it so, or null: the candidate
  // record FloatmereVideoChoice weighs, which frames also compare.
  function mainCandidate() {
    const videos = all();
    const candidates = videos.map((video) => ({
      playing: isPlaying(video),
      visibleArea: FloatmereVideoChoice.visibleArea(
        video.getBoundingClientRect(),
        window.innerWidth,
        window.innerHeight,
      ),
      available: canGoPictureInPicture(video),
    }));
    const index = FloatmereVideoChoice.mainVideo(candidates);
    return index < 0 ? null : { video: videos[index], ...candidates[index] };
  }

  function mainVideo() {
    return mainCandidate()?.video ?? null;
  }

  return { isPlaying, canGoPictureInPicture, toggle, all, mainCandidate, mainVideo };
})();
