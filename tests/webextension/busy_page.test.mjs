// What the extension costs a busy page (pages/busy_page.html), with and
// without it, in one browser (FLOATMERE_BROWSER): the share of the page's
// main thread that its scripts take (Chromium's CPU profile) and the
// with/without ratios of timer lateness and animation frames, medians over
// FLOATMERE_BENCHMARK_RUNS runs of FLOATMERE_BENCHMARK_SECONDS each, and the
// spread of the runs' own timer ratios. The
// test command runs it once, briefly, to see that it still works;
// run-benchmark runs the full measurement. It compares and reports, and
// asserts nothing of the figures.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  engine,
  launchBrowser,
  makeHome,
  openVideoPage,
  removeHome,
  startPageServer,
} from "./browser_session.mjs";

const runs = Number(process.env.FLOATMERE_BENCHMARK_RUNS ?? 1);
const seconds = Number(process.env.FLOATMERE_BENCHMARK_SECONDS ?? 1.5);
const extensionUrl = /^(chrome|moz)-extension:/;
let server;
const sessions = {};

before(async () => {
  server = await startPageServer();
  for (const withExtension of [true, false]) {
    const home = makeHome();
    sessions[withExtension] = { home, browser: await launchBrowser(home, { withExtension }) };
  }
});
after(async () => {
  for (const { home, browser } of Object.values(sessions)) {
    await browser.close().catch(() => {});
    removeHome(home);
  }
  server.close();
});

// The time of a CPU profile's samples whose stack holds a frame of the
// extension's scripts (what those call into the page's DOM counts too), as a
// share of the profile's length.
function extensionShare({ nodes, samples, timeDeltas, startTime, endTime }) {
  const parents = new Map();
  for (const node of nodes) for (const child of node.children ?? []) parents.set(child, node.id);
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const ours = new Map();
  const isOurs = (id) => {
    if (id === undefined) return false;
    if (!ours.has(id)) ours.set(id, extensionUrl.test(byId.get(id).callFrame.url) || isOurs(parents.get(id)));
    return ours.get(id);
  };
  let time = 0;
  samples.forEach((id, i) => {
    if (isOurs(id)) time += timeDeltas[i + 1] ?? 0;
  });
  return time / (endTime - startTime);
}

// The pointer goes back and forth over the videos in view while the page
// runs.
async function movePointer(page, until) {
  for (let step = 0; Date.now() < until; step++) {
    const phase = (step % 240) / 240;
    const x = 40 + 1180 * (phase < 0.5 ? phase * 2 : 2 - phase * 2);
    const y = 60 + ((step * 7) % 600);
    await page.mouse.move(x, y);
    await new Promise((resolve) => setTimeout(resolve, 8));
  }
}

async function measure(withExtension) {
  const page = await openVideoPage(sessions[withExtension].browser, server.url("busy_page.html"));
  try {
    // The extension is at work on this page, or not there at all.
    await page.bringToFront();
    await page.mouse.move(200, 100);
    await page.mouse.move(220, 130);
    await page.waitForFunction(
      (expected) => Boolean(document.querySelector("floatmere-pip-button")) === expected,
      { timeout: 10000 },
      withExtension,
    );
    let profiler = null;
    if (engine === "chromium") {
      profiler = await page.createCDPSession();
      await profiler.send("Profiler.enable");
      await profiler.send("Profiler.setSamplingInterval", { interval: 200 });
      await profiler.send("Profiler.start");
    }
    await page.evaluate(() => bench.start());
    await movePointer(page, Date.now() + seconds * 1000);
    const figures = await page.evaluate(() => bench.stop());
    if (profiler) figures.share = extensionShare((await profiler.send("Profiler.stop")).profile);
    return figures;
  } finally {
    await page.close();
  }
}

// The value a share of the sorted values lies below, between neighbours.
const quantile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (sorted.length - 1) * share;
  const below = Math.floor(at);
  return sorted[below] + (sorted[Math.ceil(at)] - sorted[below]) * (at - below);
};
const median = (values) => quantile(values, 0.5);

test(`the extension's cost on a busy page in ${engine}`, { timeout: 600000 }, async () => {
  const results = { true: [], false: [] };
  // Taking turns, each first every other run, so that the machine's load
  // and whatever the first of a pair leaves behind fall on both alike.
  for (let run = 0; run < runs; run++)
    for (const withExtension of run % 2 ? [false, true] : [true, false])
      results[withExtension].push(await measure(withExtension));
  const of = (withExtension, name) => median(results[withExtension].map((figures) => figures[name]));
  const report = {
    engine,
    runs,
    seconds,
    framesPerSecond: { with: of(true, "framesPerSecond"), without: of(false, "framesPerSecond") },
    meanTimerLatenessMs: { with: of(true, "meanTimerLateness"), without: of(false, "meanTimerLateness") },
  };
  report.timerLatenessRatio = report.meanTimerLatenessMs.with / report.meanTimerLatenessMs.without;
  // Each run's own ratio, its two halves measured one after the other, and
  // the middle half of those: the machine's load drifts less within a run
  // than between runs.
  const pairRatios = results.true.map(
    (figures, run) => figures.meanTimerLateness / results.false[run].meanTimerLateness,
  );
  report.timerLatenessRatioOfPairs = {
    median: median(pairRatios),
    middleHalf: [quantile(pairRatios, 0.25), quantile(pairRatios, 0.75)],
  };
  report.framesRatio = report.framesPerSecond.with / report.framesPerSecond.without;
  if (engine === "chromium") report.extensionShare = of(true, "share");
  console.log(JSON.stringify(report, null, 2));
  for (const value of Object.values(report.framesPerSecond)) assert.ok(value > 0, "the page drew no frame");
  if (engine === "chromium") assert.ok(report.extensionShare > 0, "the profile holds nothing of the extension");
});
