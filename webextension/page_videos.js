// The page's videos as Picture in Picture sees them: which can go there,
// which is the main one, and the request that toggles one.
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

  return { isPlaying, canGoPictureInPicture, toggle, mainVideo };
})();
