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
    return FloatmereComposedTree.allVideos();
  }

  function isAudible(video) {
    return !video.muted && video.volume > 0;
  }

  // A video as FloatmereVideoChoice weighs it. One hidden by its styles
  // has no part in view.
  function candidateOf(video) {
    const rect = video.getBoundingClientRect();
    // Engines name the style checks two ways.
    const styles = { opacityProperty: true, visibilityProperty: true, checkOpacity: true, checkVisibilityCSS: true };
    const shown = video.checkVisibility?.(styles) ?? true;
    return {
      available: canGoPictureInPicture(video),
      width: rect.width,
      height: rect.height,
      visibleArea: shown ? FloatmereVideoChoice.visibleArea(rect, window.innerWidth, window.innerHeight) : 0,
      playing: isPlaying(video),
      audible: isAudible(video),
      lastUsed: FloatmereVideoUse.lastUsed(video),
      chosenByUser: FloatmereVideoUse.chosenByUser(video),
    };
  }

  // The page's main video among those accepted, with the candidate record
  // that made it so (which frames also compare), or null.
  function mainCandidate(accepted = () => true) {
    const videos = [];
    const candidates = [];
    for (const video of all()) {
      const candidate = candidateOf(video);
      if (!accepted(candidate)) continue;
      videos.push(video);
      candidates.push(candidate);
    }
    const index = FloatmereVideoChoice.mainVideo(candidates);
    return index < 0 ? null : { video: videos[index], candidate: candidates[index] };
  }

  function mainVideo(accepted) {
    return mainCandidate(accepted)?.video ?? null;
  }

  return { isPlaying, isAudible, canGoPictureInPicture, toggle, all, candidateOf, mainCandidate, mainVideo };
})();
