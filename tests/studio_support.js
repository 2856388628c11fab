// Shared by the studio's browser test and its keystroke benchmark: headless Chromium through
// puppeteer-core (studio/node_modules, installed by npm ci in studio/), the page from file://
// with every request that is not the page itself refused, and quorvin-render run as a process.
"use strict";

const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const url = require("url");

const SKIP = 77;
// The tests' clock, as quorvin-render --at takes it, and as the studio's address writes it.
const RENDER_AT = fs.readFileSync(path.join(__dirname, "test_clock.txt"), "latin1").trim();
const AT = RENDER_AT.replace(" ", "T");

function findChromium() {
  for (const candidate of ["/usr/bin/chromium", "/usr/bin/chromium-browser"]) {
    if (fs.existsSync(candidate)) return candidate;
  }
  return null;
}

// puppeteer-core and Chromium, or the reason the run is skipped.
function loadPuppeteer() {
  const modules = path.join(__dirname, "..", "studio", "node_modules");
  let puppeteer;
  try {
    puppeteer = require(path.join(modules, "puppeteer-core"));
  } catch (error) {
    return { skip: `puppeteer-core is not installed (npm ci in studio/): ${error.message}` };
  }
  const chromium = findChromium();
  if (!chromium) return { skip: "Chromium is not installed" };
  return { puppeteer, chromium };
}

async function launch(puppeteer, chromium) {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--force-color-profile=srgb", "--disable-gpu", "--allow-file-access-from-files",
      "--hide-scrollbars", "--font-render-hinting=none"],
  });
}

function base64Url(bytes) {
  return Buffer.from(bytes).toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// A page of the studio at `hash`, 640x400 unless told; `requests` collects what it asked for
// beyond the page itself, which is refused: the studio fetches nothing.
async function openStudio(browser, pagePath, hash, viewport = { width: 640, height: 400 }) {
  const page = await browser.newPage();
  await page.setViewport({ ...viewport, deviceScaleFactor: 1 });
  const pageUrl = url.pathToFileURL(pagePath).href;
  page.foreignRequests = [];
  page.errors = [];
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    const asked = request.url();
    if (asked.split("#")[0] === pageUrl || asked.startsWith("data:") || asked.startsWith("blob:")) {
      request.continue();
    } else {
      page.foreignRequests.push(asked);
      request.abort();
    }
  });
  page.on("pageerror", (error) => page.errors.push(String(error)));
  await page.goto(`${pageUrl}#${hash}`);
  await page.waitForFunction(() => document.body.dataset.ready === "1", { timeout: 20000 });
  return page;
}

function render(renderPath, args, options = {}) {
  const result = childProcess.spawnSync(renderPath, args, { maxBuffer: 1 << 26, ...options });
  return { status: result.status, stdout: result.stdout, stderr: String(result.stderr) };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

module.exports = { SKIP, AT, RENDER_AT, loadPuppeteer, launch, base64Url, openStudio, render, median };
