// Gives a page's videos a live canvas stream, so nothing is fetched, and
// records what Picture in Picture did to which video in pipLog.
"use strict";

window.pipLog = [];
const canvas = document.createElement("canvas");
canvas.width = 320;
canvas.height = 180;
const context = canvas.getContext("2d");
let tick = 0;
setInterval(() => {
  context.fillStyle = `hsl(${(tick += 7) % 360} 70% 50%)`;
  context.fillRect(0, 0, canvas.width, canvas.height);
}, 40);
const stream = canvas.captureStream(25);

// Starts the stream on a video and logs its Picture in Picture events under
// its name; resolves once the video knows its size.
window.watchVideo = (video, name = video.id) => {
  video.muted = true;
  video.srcObject = stream;
  for (const type of ["enterpictureinpicture", "leavepictureinpicture"])
    video.addEventListener(type, () => pipLog.push(`${type.slice(0, 5)} ${name}`));
  return new Promise((resolve) => {
    if (video.readyState >= HTMLMediaElement.HAVE_METADATA) resolve();
    else video.addEventListener("loadedmetadata", resolve, { once: true });
  });
};

// Marks the page ready for the test once its videos know their size.
window.whenReady = (...videos) => Promise.all(videos).then(() => (window.pageReady = true));
