#!/usr/bin/env node
// The studio's keystroke-to-preview delay: the showcase opened in headless Chromium, the cursor in
// its first header line, and 100 keystrokes typed there (a letter, then Backspace, by turns);
// for each, the page's own performance.now() from the input event's time stamp to the redrawn
// canvas. Prints the median and the 90th percentile, then the findings' refresh time beside it.
//
// Usage: studio_keystroke_bench.js [quorvin-studio.html] [template]   (defaults: build/studio/, the showcase)
// CELL=9 and SCALE=2 (say) set the preview's geometry; the default is 8 pixel cells at scale 1.
// STUDIO_TERMINAL=putty (say) draws the preview as that caller's terminal, its differing cells
// outlined; the default is the board. The page's start-up (navigation to the first preview) is
// printed first.
"use strict";

const fs = require("fs");
const path = require("path");
const { AT, loadPuppeteer, launch, base64Url, openStudio, median } = require("../tests/studio_support");

const KEYSTROKES = 100;
const PAUSE_MS = 40;  // between keystrokes, about a fast typist's pace

function percentile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];
}

async function main() {
  const root = path.join(__dirname, "..");
  const pagePath = path.resolve(process.argv[2] || path.join(root, "build", "studio", "quorvin-studio.html"));
  const template = fs.readFileSync(process.argv[3] || path.join(root, "examples", "quorvin.frm"));
  const { puppeteer, chromium, skip } = loadPuppeteer();
  if (skip) throw new Error(skip);
  const browser = await launch(puppeteer, chromium);
  try {
    const opened = performance.now();
    const page = await openStudio(browser, pagePath, `t=${base64Url(template)}&at=${AT}`, { width: 1400, height: 900 });
    const startUp = await page.evaluate(() => performance.now());
    console.log(`start-up: ready ${startUp.toFixed(1)} ms after navigation began (${(performance.now() - opened).toFixed(0)} ms ` +
      "with the browser's tab)");
    const terminal = process.env.STUDIO_TERMINAL || "board";
    const choice = await page.$$eval("#terminal option", (options, name) =>
      (options.find((option) => option.dataset.name === name) || {}).value, terminal);
    if (choice === undefined) throw new Error(`no terminal ${terminal}`);
    await page.select("#terminal", choice);
    await page.select("#cell-width", process.env.CELL || "8");
    await page.select("#scale", process.env.SCALE || "1");
    await page.focus("#editor");
    await page.evaluate(() => {
      const editor = document.getElementById("editor");
      const start = editor.value.indexOf("\n", editor.value.indexOf("[HEADER_BEGIN]")) + 1;
      editor.setSelectionRange(start, start);
      window.studioTimings.length = 0;
    });
    for (let i = 0; i < KEYSTROKES; ++i) {
      await page.keyboard.press(i % 2 === 0 ? "x" : "Backspace");
      await new Promise((resolve) => setTimeout(resolve, PAUSE_MS));
    }
    const timings = await page.evaluate(() => window.studioTimings.slice());
    if (timings.length !== KEYSTROKES) throw new Error(`${timings.length} redraws for ${KEYSTROKES} keystrokes`);
    const check = await page.evaluate(() => {
      const times = [];
      for (let i = 0; i < 20; ++i) {
        const started = performance.now();
        window.studio.showFindings();
        times.push(performance.now() - started);
      }
      return times;
    });
    const format = (value) => value.toFixed(2);
    const geometry = await page.$eval("#screen", (canvas) => `${canvas.width}x${canvas.height}`);
    const outlined = await page.$$eval("#differences div", (elements) => elements.length);
    console.log(`keystroke to redrawn preview (${geometry} canvas, ${terminal}, ${outlined} runs outlined), ${KEYSTROKES} keystrokes: median ${format(median(timings))} ms, ` +
      `90th percentile ${format(percentile(timings, 0.9))} ms, slowest ${format(Math.max(...timings))} ms`);
    console.log(`findings refreshed (the checks and the list), 20 times: median ${format(median(check))} ms`);
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error.message || error);
  process.exit(1);
});
