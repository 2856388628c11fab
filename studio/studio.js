// The studio page's own script: events in, the core's answers drawn. Every reading of a
// template, an art file or a callers file, every run, check and conversion is the core's
// (studio_core.cpp in WebAssembly); this script only moves bytes and pixels between it and the page.
"use strict";

const SEVERITIES = ["error", "warning", "note"];
const CHECK_DELAY_MS = 120;  // the findings follow the typing once it pauses
const NO_FINDINGS = "No findings\n";  // view=check of a template --check finds nothing in
const BLINK_HALF_PERIOD_MS = 500;
const TIMINGS_KEPT = 1000;

const core = { module: null, encoder: new TextEncoder(), decoder: new TextDecoder() };

// Bytes into the core's memory for the length of `use(pointer, length)`.
function withBytes(bytes, use) {
  const pointer = core.module._malloc(Math.max(bytes.length, 1));
  core.module.HEAPU8.set(bytes, pointer);
  try {
    return use(pointer, bytes.length);
  } finally {
    core.module._free(pointer);
  }
}
function withText(text, use) { return withBytes(core.encoder.encode(text), use); }

function answerBytes(which = 0) {
  const m = core.module;
  const pointer = m._studio_answer(which);
  return m.HEAPU8.slice(pointer, pointer + m._studio_answer_size(which));
}
function answerText(which = 0) { return core.decoder.decode(answerBytes(which)); }

// The template's bytes and the address's text: base64url without padding.
function toBase64Url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}
function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

function readAddress() {
  const fields = new URLSearchParams(location.hash.replace(/^#/, ""));
  let template = null;
  let problem = "";
  if (fields.has("t")) {
    try {
      template = fromBase64Url(fields.get("t"));
    } catch (error) {
      problem = "the link's template is not base64url";
    }
  }
  const terminal = fields.get("terminal");
  if (!problem && terminal !== null && terminalIndex(terminal) < 0) problem = `the link's terminal "${terminal}" is none of --terminal's`;
  return { template, problem, at: fields.get("at"), view: fields.get("view"), terminal: terminalIndex(terminal || "board") };
}

// The place of the caller's terminal named as --terminal names it, or -1.
function terminalIndex(name) {
  for (let i = 0; i < core.module._studio_terminal_count(); ++i) {
    core.module._studio_terminal_name(i);
    if (answerText() === name) return i;
  }
  return -1;
}

function pad(number) { return String(number).padStart(2, "0"); }
function clockNow() {
  const now = new Date();
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}T${pad(now.getHours())}:${pad(now.getMinutes())}`;
}

function setClock(text) {
  return withText(text, (p, n) => core.module._studio_set_clock(p, n)) === 1 ? "" : answerText();
}

// The last run's picture, phase 0 as shown or 1 with blinking cells dark, onto `canvas`.
function drawPicture(canvas, phase) {
  const m = core.module;
  const width = m._studio_picture_width(phase);
  const height = m._studio_picture_height(phase);
  if (width === 0) return false;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const pixels = new Uint8ClampedArray(m.HEAPU8.buffer, m._studio_picture(phase), width * height * 4);
  canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
  return true;
}

function runCheck() {
  const m = core.module;
  const count = m._studio_check();
  const findings = [];
  const lines = answerText().split("\n");
  for (let i = 0; i < count; ++i) {
    findings.push({
      text: lines[i], start: m._studio_finding_start(i), lineEnd: m._studio_finding_line_end(i),
      severity: SEVERITIES[m._studio_finding_severity(i)] || "note",
    });
  }
  return { text: answerText(), findings };
}

function download(name, blob) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// The address's single views: the screen alone, or the findings alone. A link that cannot be
// read shows why in their place.
function showView(view, address) {
  document.body.classList.add(`view-${view}`);
  const problem = address.problem || (address.at ? setClock(address.at) : setClock(clockNow()));
  if (problem) {
    const findings = document.getElementById("findings");
    findings.hidden = false;
    findings.textContent = `quorvin-studio: ${address.problem ? problem : `invalid at value "${address.at}": ${problem}`}\n`;
    return;
  }
  const bytes = address.template || new Uint8Array();
  core.module._studio_set_terminal(address.terminal);
  withBytes(bytes, (p, n) => core.module._studio_run_bytes(p, n, 8, 1, 0));
  if (view === "preview") {
    const still = document.getElementById("still");
    still.hidden = false;
    drawPicture(still, 0);
  } else {
    const findings = document.getElementById("findings");
    findings.hidden = false;
    // An empty page would look like a page that failed: say that nothing was found.
    findings.textContent = runCheck().text || NO_FINDINGS;
  }
}

class Studio {
  constructor(address) {
    this.$ = (id) => document.getElementById(id);
    this.editor = this.$("editor");
    this.screen = this.$("screen");
    this.templateName = "quorvin.frm";
    this.checkTimer = 0;
    this.blinkPhase = 0;
    this.generation = 0;
    this.differences = { text: "", cells: 0 };  // what the outline shows now
    window.studioTimings = [];
    this.listFonts();
    this.listTerminals();
    if (address.terminal > 0) {
      this.$("terminal").value = String(address.terminal);
      core.module._studio_set_terminal(address.terminal);
    }
    this.bindEvents();
    const clockProblem = address.at ? setClock(address.at) : "";
    this.$("clock").value = address.at && !clockProblem ? address.at : clockNow();
    if (!address.at || clockProblem) setClock(this.$("clock").value);
    if (address.problem) this.say(address.problem, true);
    else if (clockProblem) this.say(`the link's clock ${address.at}: ${clockProblem}`, true);
    this.loadTemplate(address.template || this.sample());
    setInterval(() => this.blink(), BLINK_HALF_PERIOD_MS);
    this.$("studio").hidden = false;
    this.editor.focus();
  }

  // The showcase template, put into the page when it is built.
  sample() {
    const hex = document.body.dataset.sample || "";
    return Uint8Array.from(hex.match(/../g) || [], (pair) => parseInt(pair, 16));
  }

  // Cell width, scale and the font's place among the core's fonts.
  geometry() { return [Number(this.$("cell-width").value), Number(this.$("scale").value), Number(this.$("font").value)]; }

  listFonts() {
    const fonts = this.$("font");
    for (let i = 0; i < core.module._studio_font_count(); ++i) {
      core.module._studio_font_name(i);
      fonts.append(new Option(answerText(), String(i)));
    }
  }

  // The callers' terminals of --terminal, the board first; each option's text is the program.
  listTerminals() {
    const terminals = this.$("terminal");
    for (let i = 0; i < core.module._studio_terminal_count(); ++i) {
      core.module._studio_terminal_name(i);
      const option = new Option(answerText(1), String(i));
      option.dataset.name = answerText(0);
      terminals.append(option);
    }
  }

  // The core's runs of cells where the chosen terminal differs from the board ("ROW FIRST LAST"),
  // each outlined over the preview (built again only when they change, which most keystrokes do
  // not); the number of cells, for the status.
  drawDifferences() {
    core.module._studio_differences();
    const text = answerText();
    if (text === this.differences.text) return this.differences.cells;
    const boxes = [];
    let cells = 0;
    for (const line of text.split("\n").filter(Boolean)) {
      const [row, first, last] = line.split("\t").map(Number);
      const element = document.createElement("div");
      Object.assign(element.style, {
        top: `${(row - 1) * 4}%`, height: "4%", left: `${(first - 1) * 1.25}%`, width: `${(last - first + 1) * 1.25}%`,
      });
      Object.assign(element.dataset, { row, first, last });
      boxes.push(element);
      cells += last - first + 1;
    }
    this.$("differences").replaceChildren(...boxes);
    this.differences = { text, cells };
    return cells;
  }

  say(text, bad = false) {
    const messages = this.$("messages");
    messages.textContent = text;
    messages.classList.toggle("bad", bad);
  }

  loadTemplate(bytes) {
    withBytes(bytes, (p, n) => core.module._studio_to_utf8(p, n));
    this.editor.value = answerText();
    this.editor.setSelectionRange(0, 0);
    this.update();
  }

  // The editor's text through the core; `started` is the keystroke's time for the measurement.
  update(started) {
    const converted = withText(this.editor.value, (p, n) => core.module._studio_run_text(p, n, ...this.geometry()));
    const status = this.$("run-status");
    if (converted !== 1) {
      const m = core.module;
      status.textContent = `line ${m._studio_fault_line()}, column ${m._studio_fault_column()}: ${answerText()}`;
      status.classList.add("bad");
      return;
    }
    this.blinkPhase = 0;
    drawPicture(this.screen, 0);
    const differing = this.drawDifferences();
    if (started !== undefined) {
      window.studioTimings.push(performance.now() - started);
      if (window.studioTimings.length > TIMINGS_KEPT) window.studioTimings.shift();
    }
    const code = core.module._studio_exit_code();
    const reason = core.module.UTF8ToString(core.module._studio_stop_reason());
    const terminal = this.$("terminal");
    const on = terminal.selectedIndex > 0 ? terminal.options[terminal.selectedIndex].text : "";
    status.textContent = `the board exits with ${code}${reason ? ": " + reason : ""}` +
      (on ? `; ${on} shows ${differing} ${differing === 1 ? "cell" : "cells"} otherwise (outlined)` : "");
    status.classList.toggle("bad", code !== 0);
    this.$("link").value = this.link();
    document.body.dataset.generation = String(++this.generation);
    clearTimeout(this.checkTimer);
    this.checkTimer = setTimeout(() => this.showFindings(), CHECK_DELAY_MS);
  }

  redraw() {
    core.module._studio_redraw(...this.geometry());
    this.blinkPhase = 0;
    drawPicture(this.screen, 0);
  }

  showFindings() {
    const { findings } = runCheck();
    const list = this.$("finding-list");
    list.replaceChildren();
    for (const finding of findings) {
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.className = finding.severity;
      button.textContent = finding.text;
      button.addEventListener("click", () => this.goTo(finding.start, finding.lineEnd));
      item.append(button);
      list.append(item);
    }
    this.$("finding-count").textContent = findings.length ? `(${findings.length})` : "(none)";
    document.body.dataset.checked = String(this.generation);
  }

  // A finding selected from its first character to its line's end, in view; the core places both
  // in the editor's text through the board's line index.
  goTo(start, lineEnd) {
    const text = this.editor.value;
    const offset = Math.min(start, text.length);
    this.editor.focus();
    this.editor.setSelectionRange(offset, Math.min(Math.max(lineEnd, offset), text.length));
    const lineHeight = parseFloat(getComputedStyle(this.editor).lineHeight) || 18;
    const row = text.slice(0, offset).split("\n").length;  // the editor's own rows, for the scroll
    this.editor.scrollTop = Math.max(0, (row - 3) * lineHeight);
    this.showPosition();
  }

  // The position as the findings give it, from the core: the board's line and the column in it.
  showPosition() {
    const before = this.editor.value.slice(0, this.editor.selectionStart);
    const line = withText(before, (p, n) => core.module._studio_place_of_text(p, n));
    this.$("position").textContent = `Line ${line}, column ${core.module._studio_place_column()}`;
  }

  blink() {
    if (core.module._studio_picture_width(1) === 0) return;
    this.blinkPhase ^= 1;
    drawPicture(this.screen, this.blinkPhase);
  }

  templateBytes() {
    core.module._studio_template();
    return answerBytes();
  }

  link() {
    const base = location.href.replace(/#.*$/, "");
    const terminal = this.$("terminal");
    const on = terminal.selectedIndex > 0 ? `&terminal=${terminal.options[terminal.selectedIndex].dataset.name}` : "";
    return `${base}#t=${toBase64Url(this.templateBytes())}&at=${this.$("clock").value}${on}`;
  }

  async openFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = file.name;
    const kind = name.toLowerCase().replace(/^.*\./, "");
    if (kind === "json") {
      const ok = withText(name, (np, nn) => withBytes(bytes, (p, n) => core.module._studio_set_callers(np, nn, p, n)));
      if (ok !== 1) return this.say(answerText(), true);
      this.$("callers-name").textContent = `callers of ${name}`;
      this.$("use-samples").hidden = false;
      this.say(`${name}: its callers stand in for the samples`);
      return this.update();
    }
    if (kind === "ans") {
      const keep = this.$("keep-macros").checked ? 1 : 0;
      const code = withText(name, (np, nn) => withBytes(bytes, (p, n) => core.module._studio_import_art(np, nn, p, n, keep)));
      const messages = answerText(1).replace(/\n$/, "");
      this.drawOutline(keep ? answerText(2) : "");
      if (code !== 0) return this.say(messages || `${name}: nothing could be imported`, true);
      this.templateName = name.replace(/\.[^.]*$/, "") + ".frm";
      this.loadTemplate(answerBytes(0));
      return this.say(`${name}: imported${keep ? ", its macros live" : ""}` + (messages ? "\n" + messages : ""));
    }
    this.templateName = kind === "frm" ? name : "quorvin.frm";
    this.drawOutline("");
    this.loadTemplate(bytes);
    this.say(`${name} opened`);
  }

  // The import's map, as the core hands it over ("field ROW FIRST LAST PART", "block FIRST LAST
  // COLUMN LASTCOLUMN", "area FIRST LAST CALLERS"), drawn as boxes over the preview's cells.
  drawOutline(data) {
    const outline = this.$("outline");
    outline.replaceChildren();
    const box = (kind, top, bottom, left, right, title) => {
      const element = document.createElement("div");
      element.className = kind;
      Object.assign(element.style, {
        top: `${(top - 1) * 4}%`, height: `${(bottom - top + 1) * 4}%`,
        left: `${(left - 1) * 1.25}%`, width: `${(right - left + 1) * 1.25}%`,
      });
      Object.assign(element.dataset, { top, bottom, left, right });
      element.title = title;
      outline.append(element);
    };
    const parts = ["header", "caller block", "footer"];
    let block = null;
    for (const line of data.split("\n").filter(Boolean)) {
      const [kind, ...numbers] = line.split("\t");
      const n = numbers.map(Number);
      if (kind === "field") box("field", n[0], n[0], n[1], n[2], `${parts[n[3]]} field, columns ${n[1]} to ${n[2]}`);
      if (kind === "block") block = n, box("block", n[0], n[1], n[2], n[3], `the caller block, rows ${n[0]} to ${n[1]}`);
      if (kind === "area" && block) {
        box("area", n[0], n[1], block[2], block[3], `the list area, rows ${n[0]} to ${n[1]}: ${n[2]} callers`);
      }
    }
  }

  async copyLink() {
    const link = this.link();
    this.$("link").value = link;
    try {
      await navigator.clipboard.writeText(link);
      this.say("the link is copied");
    } catch (error) {
      this.$("link").select();
      const copied = document.execCommand("copy");
      this.say(copied ? "the link is copied" : "copy the selected link with Ctrl+C", !copied);
    }
  }

  savePng() {
    const still = this.$("still");
    drawPicture(still, 0);
    still.toBlob((blob) => download(this.templateName.replace(/\.[^.]*$/, "") + ".png", blob), "image/png");
  }

  insertEscape() {
    this.editor.focus();
    this.editor.setRangeText("\x1b[", this.editor.selectionStart, this.editor.selectionEnd, "end");
    this.update(performance.now());
    this.showPosition();
  }

  bindEvents() {
    const $ = this.$;
    this.editor.addEventListener("input", (event) => { this.update(event.timeStamp); this.showPosition(); });
    for (const type of ["keyup", "click", "select", "focus"]) this.editor.addEventListener(type, () => this.showPosition());
    document.addEventListener("selectionchange", () => { if (document.activeElement === this.editor) this.showPosition(); });
    $("clock").addEventListener("change", () => {
      const problem = setClock($("clock").value);
      if (problem) return this.say(`clock: ${problem}`, true);
      this.say("");
      this.update();
    });
    for (const id of ["cell-width", "scale", "font"]) $(id).addEventListener("change", () => this.redraw());
    $("terminal").addEventListener("change", () => {
      core.module._studio_set_terminal(Number($("terminal").value));
      this.update();
    });
    $("open").addEventListener("click", () => $("file").click());
    $("file").addEventListener("change", () => {
      if ($("file").files[0]) this.openFile($("file").files[0]);
      $("file").value = "";
    });
    $("save-template").addEventListener("click", () =>
      download(this.templateName, new Blob([this.templateBytes()], { type: "application/octet-stream" })));
    $("save-png").addEventListener("click", () => this.savePng());
    $("copy-link").addEventListener("click", () => this.copyLink());
    $("insert-escape").addEventListener("click", () => this.insertEscape());
    $("use-samples").addEventListener("click", () => {
      core.module._studio_use_samples();
      $("callers-name").textContent = "sample callers";
      $("use-samples").hidden = true;
      this.update();
    });
    document.addEventListener("keydown", (event) => {
      const key = event.key.toLowerCase();
      if ((event.ctrlKey || event.metaKey) && key === "s") { event.preventDefault(); $("save-template").click(); }
      else if ((event.ctrlKey || event.metaKey) && key === "o") { event.preventDefault(); $("file").click(); }
      else if (event.altKey && key === "e") { event.preventDefault(); this.insertEscape(); }
    });
    document.addEventListener("dragover", (event) => { event.preventDefault(); document.body.classList.add("dropping"); });
    document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      document.body.classList.remove("dropping");
      const file = event.dataTransfer.files[0];
      if (file) this.openFile(file);
    });
  }
}

QuorvinCore().catch((error) => {
  document.body.textContent = `The studio's core did not start in this browser: ${error}`;
  throw error;
}).then((module) => {
  core.module = module;
  const address = readAddress();
  if (address.view === "preview" || address.view === "check") {
    showView(address.view, address);
  } else {
    window.studio = new Studio(address);
  }
  document.body.dataset.ready = "1";
});
