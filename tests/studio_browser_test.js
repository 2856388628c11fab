#!/usr/bin/env node
// The studio page in headless Chromium against quorvin-render: the view=preview screenshot pixel
// for pixel against --format png (the examples and an imported art), view=check against
// --check's lines, typing that redraws the preview (and a character refused), a dropped .ans and
// callers file, the saved template's bytes and picture, a finding that leads to its line,
// blinking, the sample link, bad links, a caller's terminal chosen and the cells where it differs
// from the board outlined, and nothing fetched.
// Exits 77 (skipped) when the page is not built or Chromium or puppeteer-core is missing.
//
// Usage: studio_browser_test.js <quorvin-render> <quorvin-studio.html> <examples folder>
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { SKIP, AT, RENDER_AT, loadPuppeteer, launch, base64Url, openStudio, render } = require("./studio_support");

const [renderPath, pagePath, examplesDir] = process.argv.slice(2).map((argument) => path.resolve(argument));

// Art of our own: a framed title in colours, a blinking word, a cursor move and a shade row.
const ART = Buffer.concat([
  Buffer.from("\x1b[0;1;33;44m"), Buffer.from([0xC9]), Buffer.alloc(20, 0xCD), Buffer.from([0xBB]), Buffer.from("\x1b[0m\r\n"),
  Buffer.from("\x1b[1;33;44m"), Buffer.from([0xBA]), Buffer.from(" Studio \x1b[5;31mart\x1b[25;33m   \x1b[3C  "),
  Buffer.from([0xBA]), Buffer.from("\x1b[0m\r\n"),
  Buffer.from("\x1b[1;33;44m"), Buffer.from([0xC8]), Buffer.alloc(20, 0xCD), Buffer.from([0xBC]), Buffer.from("\x1b[0m\r\n"),
  Buffer.from("\x1b[32m"), Buffer.from([0xB0, 0xB0, 0xB1, 0xB1, 0xB2, 0xB2, 0xDB, 0xDB]), Buffer.from("\x1b[0m\r\n"),
]);

const failures = [];
function check(condition, what) {
  if (!condition) failures.push(what);
  console.log(`${condition ? "ok  " : "FAIL"} ${what}`);
}

// The pixels of two PNG files decoded by the browser: the first difference, or "" when equal.
async function comparePngs(page, first, second) {
  return page.evaluate(async (a, b) => {
    const decode = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }),
        { colorSpaceConversion: "none", premultiplyAlpha: "none" });
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext("2d");
      context.drawImage(bitmap, 0, 0);
      return { width: bitmap.width, height: bitmap.height, data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
    };
    const [x, y] = [await decode(a), await decode(b)];
    if (x.width !== y.width || x.height !== y.height) return `${x.width}x${x.height} against ${y.width}x${y.height}`;
    for (let i = 0; i < x.data.length; i += 4) {
      for (let c = 0; c < 3; ++c) {
        if (x.data[i + c] !== y.data[i + c]) {
          const pixel = i / 4;
          return `pixel (${pixel % x.width}, ${Math.floor(pixel / x.width)}) differs`;
        }
      }
    }
    return "";
  }, Buffer.from(first).toString("base64"), Buffer.from(second).toString("base64"));
}

function renderPng(templatePath, extra = []) {
  const result = render(renderPath, ["--at", RENDER_AT, "--format", "png", ...extra, templatePath]);
  return result.stdout;
}

// --check's lines for the bytes as a file named quorvin.frm.
function checkLines(bytes, folder) {
  fs.writeFileSync(path.join(folder, "quorvin.frm"), bytes);
  return render(renderPath, ["--check", "--at", RENDER_AT, "quorvin.frm"], { cwd: folder }).stdout.toString();
}

async function canvasPng(page, selector) {
  const dataUrl = await page.$eval(selector, (canvas) => canvas.toDataURL("image/png"));
  return Buffer.from(dataUrl.replace(/^data:image\/png;base64,/, ""), "base64");
}

async function linkTemplate(page) {
  const link = await page.$eval("#link", (input) => input.value);
  const t = new URLSearchParams(link.replace(/^[^#]*#/, "")).get("t");
  return Buffer.from(t.replace(/-/g, "+").replace(/_/g, "/"), "base64");
}

async function generation(page) {
  return page.evaluate(() => Number(document.body.dataset.generation || 0));
}
async function waitForRun(page, after) {
  await page.waitForFunction((n) => Number(document.body.dataset.generation || 0) > n, { timeout: 10000 }, after);
}

async function dropFile(page, name, bytes) {
  await page.evaluate((fileName, base64) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], fileName));
    document.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, Buffer.from(bytes).toString("base64"));
}

// A full studio on `bytes` at the tests' clock, its blinking stopped so that the canvas holds
// the shown phase as the png does.
async function openEditor(browser, bytes) {
  const page = await openStudio(browser, pagePath, `t=${base64Url(bytes)}&at=${AT}`, { width: 1500, height: 1000 });
  await page.evaluate(() => { window.studio.blink = () => {}; });
  return page;
}

async function waitForDownload(folder, name) {
  const file = path.join(folder, name);
  for (let i = 0; i < 100; ++i) {
    if (fs.existsSync(file)) return fs.readFileSync(file);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return null;
}

async function previewCases(browser, templates) {
  for (const [name, file] of templates) {
    const page = await openStudio(browser, pagePath, `t=${base64Url(fs.readFileSync(file))}&at=${AT}&view=preview`);
    const shot = await page.screenshot({ type: "png", clip: { x: 0, y: 0, width: 640, height: 400 } });
    check((await comparePngs(page, shot, renderPng(file))) === "", `view=preview of ${name} equals --format png`);
    check(page.foreignRequests.length === 0 && page.errors.length === 0,
      `view=preview of ${name}: nothing fetched, no script error ${[...page.foreignRequests, ...page.errors]}`);
    await page.close();
  }
}

async function checkCases(browser, templates, folder) {
  for (const [name, file] of templates) {
    const bytes = fs.readFileSync(file);
    const page = await openStudio(browser, pagePath, `t=${base64Url(bytes)}&at=${AT}&view=check`);
    const shown = await page.$eval("#findings", (element) => element.textContent);
    // Where --check prints nothing, the page says so.
    const lines = checkLines(bytes, folder);
    const expected = lines === "" ? "No findings\n" : lines;
    check(shown === expected, `view=check of ${name} lists --check's ${lines.split("\n").length - 1} lines`);
    if (shown !== expected) console.log(`  page:\n${shown}\n  --check:\n${expected}`);
    await page.close();
  }
}

async function typingCase(browser, folder) {
  const original = fs.readFileSync(path.join(examplesDir, "sections.frm"));
  const page = await openEditor(browser, original);
  const before = await canvasPng(page, "#screen");
  const started = await generation(page);
  await page.focus("#editor");
  // Into the header, the first line the screen shows.
  await page.evaluate(() => {
    const editor = document.getElementById("editor");
    const at = editor.value.indexOf("Header:");
    editor.setSelectionRange(at, at);
  });
  await page.keyboard.type("Typed ");
  await page.keyboard.press("Enter");
  await waitForRun(page, started + 6);
  const at = original.indexOf("Header:");
  const typed = Buffer.concat([original.subarray(0, at), Buffer.from("Typed \r\n"), original.subarray(at)]);
  check((await linkTemplate(page)).equals(typed), "typing: the template is the text typed, its line end CR LF");
  const after = await canvasPng(page, "#screen");
  check((await comparePngs(page, before, after)) !== "", "typing changes the preview");
  fs.writeFileSync(path.join(folder, "typed.frm"), typed);
  check((await comparePngs(page, after, renderPng(path.join(folder, "typed.frm")))) === "",
    "typing: the redrawn preview equals --format png of the typed template");
  const position = await page.$eval("#position", (element) => element.textContent);
  check(position === "Line 6, column 1", `typing: the cursor's place is shown (${position})`);

  // Save gives the bytes exactly; the png saved is the preview.
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
  await page.keyboard.down("Control");
  await page.keyboard.press("s");
  await page.keyboard.up("Control");
  const saved = await waitForDownload(folder, "quorvin.frm");
  check(saved !== null && saved.equals(typed), "Ctrl+S saves the template: the code-page-437 bytes with CR LF");
  await page.click("#save-png");
  const picture = await waitForDownload(folder, "quorvin.png");
  check(picture !== null && (await comparePngs(page, picture, renderPng(path.join(folder, "typed.frm")))) === "",
    "Save PNG writes the preview's pixels");

  // The other geometry: the same screen in 9-pixel cells at scale 2.
  await page.select("#cell-width", "9");
  await page.select("#scale", "2");
  check((await comparePngs(page, await canvasPng(page, "#screen"),
    renderPng(path.join(folder, "typed.frm"), ["--cell-width", "9", "--scale", "2"]))) === "",
    "9-pixel cells at scale 2 equal --cell-width 9 --scale 2");
  await page.select("#cell-width", "8");
  await page.select("#scale", "1");
  // Every font the page offers draws as --font draws it.
  const fonts = await page.$$eval("#font option", (options) => options.map((option) => [option.value, option.text]));
  check(fonts.length >= 2 && fonts[0][1] === "vga", `the fonts offered, the default first (${fonts.map((f) => f[1])})`);
  for (const [value, name] of fonts) {
    await page.select("#font", value);
    check((await comparePngs(page, await canvasPng(page, "#screen"),
      renderPng(path.join(folder, "typed.frm"), ["--font", name]))) === "", `the font ${name} equals --font ${name}`);
  }
  await page.select("#font", "0");

  // A character without a byte is refused at its place; the last preview stays.
  await page.keyboard.type("\u20ac");
  const fault = await page.$eval("#run-status", (element) => element.textContent);
  check(fault.startsWith("line 6, column 1: U+20AC"), `a character without a byte is refused at its place (${fault})`);
  check((await comparePngs(page, await canvasPng(page, "#screen"), after)) === "", "the refused text leaves the preview");
  await page.close();
}

async function dropCases(browser, folder) {
  const artPath = path.join(folder, "studio.ans");
  fs.writeFileSync(artPath, ART);
  const imported = render(renderPath, ["--import-art", artPath]).stdout;
  const page = await openEditor(browser, fs.readFileSync(path.join(examplesDir, "quorvin.frm")));
  let started = await generation(page);
  await dropFile(page, "studio.ans", ART);
  await waitForRun(page, started);
  check((await linkTemplate(page)).equals(imported), "a dropped .ans becomes the template --import-art writes");
  const message = await page.$eval("#messages", (element) => element.textContent);
  check(/^studio\.ans: imported/.test(message), `the import says what it did (${message.split("\n")[0]})`);

  // With "keep macros", as --keep-macros: the macro typed into the art stays live.
  const macroArt = Buffer.from("\x1b[1;33;44m Last caller: @NAME(20) \x1b[0m\r\n\x1b[36mSee you!\x1b[0m\r\n");
  const macroPath = path.join(folder, "macros.ans");
  fs.writeFileSync(macroPath, macroArt);
  const live = render(renderPath, ["--import-art", macroPath, "--keep-macros"]);
  await page.click("#keep-macros");
  started = await generation(page);
  await dropFile(page, "macros.ans", macroArt);
  await waitForRun(page, started);
  check(live.status === 0 && (await linkTemplate(page)).equals(live.stdout),
    "keep macros: the dropped art becomes the template --import-art --keep-macros writes");
  await outlineCases(page, live.stderr.toString());

  const callers = path.join(examplesDir, "callers.json");
  const showcase = path.join(examplesDir, "quorvin.frm");
  const again = await openEditor(browser, fs.readFileSync(showcase));
  started = await generation(again);
  await dropFile(again, "callers.json", fs.readFileSync(callers));
  await waitForRun(again, started);
  check((await comparePngs(again, await canvasPng(again, "#screen"), renderPng(showcase, ["--callers", callers]))) === "",
    "a dropped callers file: the preview equals --callers' png");
  await dropFile(again, "broken.json", Buffer.from("{\"past\": 3}"));
  await again.waitForFunction(() => document.getElementById("messages").classList.contains("bad"), { timeout: 5000 });
  const refusal = await again.$eval("#messages", (element) => element.textContent);
  check(refusal.startsWith("broken.json"), `a bad callers file is refused with its reading's error (${refusal})`);
  check(page.errors.length === 0 && again.errors.length === 0, `no script error ${[...page.errors, ...again.errors]}`);
  await page.close();
  await again.close();
  return imported;
}

// The map --import-art --keep-macros writes on standard error, drawn as boxes over the preview:
// one for each field, the caller block and the list area, each over the cells the map names.
async function outlineCases(page, map) {
  const expected = [];
  for (const line of map.split("\n")) {
    let m = /: row (\d+), columns (\d+) to (\d+): .* field /.exec(line);
    if (m) expected.push(["field", +m[1], +m[1], +m[2], +m[3]]);
    m = /: rows? (\d+)(?: to (\d+))?, columns (\d+) to (\d+): the caller block/.exec(line);
    if (m) expected.push(["block", +m[1], +(m[2] || m[1]), +m[3], +m[4]]);
    m = /: rows (\d+) to (\d+): the list area/.exec(line);
    if (m) expected.push(["area", +m[1], +m[2]]);
  }
  const block = expected.find((item) => item[0] === "block");
  for (const item of expected) if (item[0] === "area" && block) item.push(block[3], block[4]);
  check(expected.length >= 3, `the command's map names fields, the block and the area (${map})`);
  const boxes = await page.$$eval("#outline div", (elements) => elements.map((element) => {
    const box = element.getBoundingClientRect();
    return { kind: element.className, ...element.dataset, x: box.left, y: box.top, width: box.width, height: box.height };
  }));
  const shown = boxes.map((b) => [b.kind, +b.top, +b.bottom, +b.left, +b.right]);
  check(JSON.stringify(shown) === JSON.stringify(expected),
    `the outline is the command's map (${JSON.stringify(shown)} against ${JSON.stringify(expected)})`);
  const canvas = await page.$eval("#screen", (element) => {
    const box = element.getBoundingClientRect();
    return { x: box.left + 1, y: box.top + 1, width: box.width - 2, height: box.height - 2 };
  });
  const cellWidth = canvas.width / 80, cellHeight = canvas.height / 25;
  const over = boxes.every((b) => Math.abs(b.x - (canvas.x + (b.left - 1) * cellWidth)) < 1 &&
    Math.abs(b.y - (canvas.y + (b.top - 1) * cellHeight)) < 1 &&
    Math.abs(b.width - (b.right - b.left + 1) * cellWidth) < 1 &&
    Math.abs(b.height - (b.bottom - b.top + 1) * cellHeight) < 1);
  check(over, "each box lies over the cells it names");
}

async function findingCase(browser) {
  // A lone CR ends a line for the board as CR LF does; a lone LF does not.
  const cases = [
    [fs.readFileSync(path.join(examplesDir, "template-error.frm")), "Line 5, column 7", null],
    [Buffer.from("[HEADER_BEGIN]\rHi\nthere\r\n[USER]\r\n@NAEM(20)\r\n[HEADER_END]\r\n"), "Line 4, column 1",
      "@NAEM(20)"],
  ];
  for (const [template, position, selected] of cases) {
    const page = await openEditor(browser, template);
    await page.waitForFunction(() => document.body.dataset.checked === document.body.dataset.generation,
      { timeout: 10000 });
    const buttons = await page.$$("#finding-list button");
    check(buttons.length > 0, "the findings are listed");
    if (buttons.length) {
      const last = buttons[buttons.length - 1];
      await (selected ? last : buttons[0]).focus();
      await page.keyboard.press("Enter");
      const place = await page.evaluate(() => {
        const editor = document.getElementById("editor");
        return [document.activeElement === editor, document.getElementById("position").textContent,
          editor.value.slice(editor.selectionStart, editor.selectionEnd)];
      });
      check(place[0] && place[1] === position, `Enter on a finding leads to its line and column (${place[1]})`);
      if (selected) check(place[2] === selected, `the finding's line is selected (${JSON.stringify(place[2])})`);
    }
    await page.close();
  }
}

// The sample link of examples/ carries colours-and-boxes.frm, and the studio opens on it.
async function sampleLinkCase(browser) {
  const sample = fs.readFileSync(path.join(examplesDir, "studio-sample.html"), "utf8");
  const hash = sample.match(/quorvin-studio\.html#([^"]*)"/)[1].replace(/&amp;/g, "&");
  const page = await openStudio(browser, pagePath, hash, { width: 1500, height: 1000 });
  const expected = fs.readFileSync(path.join(examplesDir, "colours-and-boxes.frm"));
  check((await linkTemplate(page)).equals(expected), "the sample link of examples/ opens colours-and-boxes.frm");
  await page.close();
}

// The showcase's blinking cells blink: over 1.2 seconds the canvas shows the png's picture and
// another one.
async function blinkCase(browser) {
  const showcase = path.join(examplesDir, "quorvin.frm");
  const page = await openStudio(browser, pagePath, `t=${base64Url(fs.readFileSync(showcase))}&at=${AT}`,
    { width: 1500, height: 1000 });
  const png = renderPng(showcase);
  const seen = new Set();
  for (let i = 0; i < 12; ++i) {
    seen.add((await comparePngs(page, await canvasPng(page, "#screen"), png)) === "" ? "lit" : "dark");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  check(seen.size === 2, `blinking cells blink (${[...seen].join(" and ")} in 1.2 seconds)`);
  await page.close();
}

// A caller's terminal chosen: the preview is --terminal's png, and the runs of cells where it
// differs from the board are outlined over those cells; the board again outlines nothing.
async function terminalCase(browser, folder) {
  // A line that fills column 80, then ends: PuTTY wraps it late, so "next" moves up a row (row 6)
  // and leaves row 7 blank, where the board shows it.
  const template = Buffer.from(`[HEADER_BEGIN]\r\n${"x".repeat(80)}\r\nnext\r\n[USER]\r\n[HEADER_END]\r\n`);
  const file = path.join(folder, "column80.frm");
  fs.writeFileSync(file, template);
  const page = await openEditor(browser, template);
  const terminals = await page.$$eval("#terminal option", (options) => options.map((o) => [o.value, o.dataset.name]));
  check(terminals.length === 7 && terminals[0][1] === "board", `the terminals offered, the board first (${terminals})`);
  const boxes = () => page.$$eval("#differences div", (elements) => elements.map((element) => {
    const box = element.getBoundingClientRect();
    return { ...element.dataset, x: box.left, y: box.top, width: box.width, height: box.height };
  }));
  check((await boxes()).length === 0, "on the board nothing is outlined");
  const putty = terminals.find((t) => t[1] === "putty")[0];
  let started = await generation(page);
  await page.select("#terminal", putty);
  await waitForRun(page, started);
  check((await comparePngs(page, await canvasPng(page, "#screen"), renderPng(file, ["--terminal", "putty"]))) === "",
    "putty chosen: the preview equals --terminal putty's png");
  const shown = await boxes();
  const spans = shown.map((b) => `${b.row}:${b.first}-${b.last}`).join(" ");
  check(spans === "6:1-4 7:1-4", `putty chosen: the cells that differ are outlined (${spans})`);
  const canvas = await page.$eval("#screen", (element) => {
    const box = element.getBoundingClientRect();
    return { x: box.left + 1, y: box.top + 1, width: box.width - 2, height: box.height - 2 };
  });
  const cellWidth = canvas.width / 80, cellHeight = canvas.height / 25;
  check(shown.every((b) => Math.abs(b.x - (canvas.x + (b.first - 1) * cellWidth)) < 1 &&
    Math.abs(b.y - (canvas.y + (b.row - 1) * cellHeight)) < 1 &&
    Math.abs(b.width - (b.last - b.first + 1) * cellWidth) < 1 && Math.abs(b.height - cellHeight) < 1),
  "putty chosen: each outline lies over its cells");
  const status = await page.$eval("#run-status", (element) => element.textContent);
  check(status.endsWith("; PuTTY shows 8 cells otherwise (outlined)"), `the status counts them (${status})`);
  // The link carries the choice; view=preview of it is --terminal's picture.
  const link = await page.$eval("#link", (input) => input.value);
  check(link.endsWith("&terminal=putty"), `the link names the terminal (${link.slice(-20)})`);
  const view = await openStudio(browser, pagePath, `${link.replace(/^[^#]*#/, "")}&view=preview`);
  const shot = await view.screenshot({ type: "png", clip: { x: 0, y: 0, width: 640, height: 400 } });
  check((await comparePngs(view, shot, renderPng(file, ["--terminal", "putty"]))) === "",
    "view=preview with terminal=putty equals --terminal putty's png");
  await view.close();
  started = await generation(page);
  await page.select("#terminal", "0");
  await waitForRun(page, started);
  check((await boxes()).length === 0 && (await comparePngs(page, await canvasPng(page, "#screen"), renderPng(file))) === "",
    "the board again: its own preview, nothing outlined");
  check(page.errors.length === 0, `no script error ${page.errors}`);
  await page.close();
}

// Links that cannot be read: the single views say why in the findings' place.
async function badLinkCases(browser) {
  for (const [hash, expected] of [
    ["t=QUJD&at=2024-02-30T09:05&view=check", /^quorvin-studio: invalid at value "2024-02-30T09:05": there is no such day/],
    [`t=%%%&at=${AT}&view=preview`, /^quorvin-studio: the link's template is not base64url/],
    ["t=QUJD&terminal=dos&view=preview", /^quorvin-studio: the link's terminal "dos" is none of --terminal's/],
  ]) {
    const page = await openStudio(browser, pagePath, hash);
    const shown = await page.$eval("#findings", (element) => element.textContent);
    check(expected.test(shown), `a bad link answers in #findings (${shown.trim()})`);
    await page.close();
  }
}

async function main() {
  if (!fs.existsSync(pagePath)) {
    console.log(`skipped: ${pagePath} is not built (make studio)`);
    process.exit(SKIP);
  }
  const { puppeteer, chromium, skip } = loadPuppeteer();
  if (skip) {
    console.log(`skipped: ${skip}`);
    process.exit(SKIP);
  }
  const size = fs.statSync(pagePath).size;
  check(size <= 2 * 1024 * 1024, `the page is one file of at most 2 MB (${size} bytes)`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvin-studio-"));
  const browser = await launch(puppeteer, chromium);
  try {
    const examples = fs.readdirSync(examplesDir).filter((name) => name.endsWith(".frm")).sort()
      .map((name) => [name, path.join(examplesDir, name)]);
    await typingCase(browser, folder);
    await terminalCase(browser, folder);
    const imported = await dropCases(browser, folder);
    const importedPath = path.join(folder, "imported.frm");
    fs.writeFileSync(importedPath, imported);
    const faults = path.join(folder, "faults.frm");
    fs.writeFileSync(faults, "@NAMEE@ and @CALLER(9\r\nESC\x1b[99X text\nONLINE:x\r\n");
    await previewCases(browser, [...examples, ["the imported art", importedPath]]);
    // 50 lines, most of 255 characters dense with macros and percent calls: findings by the hundred.
    const dense = "$percent(@HOUR,@MIN)".repeat(3) + "@MIN@DAY@HOUR@NODE(3)@MONTH@NAME(99)@TIMES_ON".repeat(6);
    const heavy = path.join(folder, "heavy.frm");
    fs.writeFileSync(heavy, ["[HEADER_BEGIN]", ...Array(46).fill(dense.slice(0, 255)), "[USER]", "[HEADER_END]",
      `ONLINE=${dense}`.slice(0, 255), ""].join("\r\n"));
    await checkCases(browser, [...examples, ["a template of faults", faults], ["a heavy template", heavy]], folder);
    await findingCase(browser);
    await sampleLinkCase(browser);
    await badLinkCases(browser);
    await blinkCase(browser);
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  if (failures.length) {
    console.log(`${failures.length} failed`);
    process.exit(1);
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
