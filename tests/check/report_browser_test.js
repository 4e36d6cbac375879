// The page of `checkstrings --format html` in Debian's chromium, driven by
// puppeteer-core: its numbers against --statistics --format json and its
// rows against --format json, the filters, the search, the sort from the
// keyboard, the page without JavaScript, no request and no console error,
// hostile names and texts shown as text, and screenshots of the examples'
// page at 1280 and 420 pixels. Exit 77 (a skip) without the browser or
// puppeteer-core, 1 instead under BUILDSTRINGS_REQUIRE_ALL=1.
//
//   node report_browser_test.js CHECKSTRINGS IMPORTSTRINGS EXAMPLES PLANTED MODULES OUTPUT
//
// IMPORTSTRINGS is "-" where the translators' programs are not built: the
// examples are then shown with nothing recorded.
"use strict";

const assert = require("node:assert/strict");
const childProcess = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const [checkstrings, importstrings, examplesDir, plantedDir, modulesDir, outputDir] =
  process.argv.slice(2);
const required = process.env.BUILDSTRINGS_REQUIRE_ALL === "1";

function skip(why) {
  if (required) {
    console.error(`error: ${why} (required: BUILDSTRINGS_REQUIRE_ALL=1)`);
    process.exit(1);
  }
  console.log(`skipping the browser tests: ${why}`);
  process.exit(77);
}

// The chromium on PATH, else Debian's.
function findChromium() {
  for (const folder of (process.env.PATH || "").split(path.delimiter)) {
    const candidate = path.join(folder || ".", "chromium");
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch (error) {
      // not in this folder
    }
  }
  return fs.existsSync("/usr/bin/chromium") ? "/usr/bin/chromium" : null;
}

const chromium = findChromium();
if (!chromium) skip("chromium is not installed (scripts/setup-debian.sh --all installs it)");
let puppeteer;
try {
  puppeteer = require(path.join(modulesDir, "puppeteer-core"));
} catch (error) {
  skip(`puppeteer-core is not installed in ${modulesDir} (scripts/setup-debian.sh --all installs it)`);
}

// ---- The folders and what checkstrings says of them ----

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "checkstrings-page-"));
fs.mkdirSync(outputDir, { recursive: true });

// A UTF-16LE source file with its byte-order mark.
function writeSource(file, lines) {
  fs.writeFileSync(file, Buffer.concat([Buffer.from([0xff, 0xfe]),
    Buffer.from(lines.join("\n") + "\n", "utf16le")]));
}

function run(cwd, args) {
  const result = childProcess.spawnSync(checkstrings, args, { cwd, encoding: "utf8", maxBuffer: 1 << 30 });
  if (result.error) throw result.error;
  if (result.status !== 0 && result.status !== 1)
    throw new Error(`checkstrings ${args.join(" ")} exited ${result.status}: ${result.stderr}`);
  return result.stdout;
}

// The page of `folder`, with the findings and statistics of the same run
// as JSON.
function report(name, folder) {
  const page = path.join(outputDir, `${name}.html`);
  run(folder, ["--format", "html", "--date", "2024-06-01 12:00 UTC", "-o", page]);
  return {
    name,
    page,
    findings: JSON.parse(run(folder, ["--format", "json"])).findings,
    languages: JSON.parse(run(folder, ["--statistics", "--format", "json"])).languages,
  };
}

// The examples as a lead sees them the day after a writer's change: every
// language's translations recorded as made for today's English, then one
// English text changed, which leaves that string stale in each language.
function recordThenChangeTheEnglish(folder) {
  if (importstrings === "-") return;
  for (const name of fs.readdirSync(folder).filter((name) => /^strings\.(?!eng$)/.test(name))) {
    const language = name.slice("strings.".length);
    const result = childProcess.spawnSync(importstrings, ["-q", "--record", language],
      { cwd: folder, encoding: "utf8" });
    if (result.error) throw result.error;
    if (result.status !== 0)
      throw new Error(`importstrings --record ${language} exited ${result.status}: ${result.stderr}`);
  }
  const english = path.join(folder, "strings.eng");
  const text = fs.readFileSync(english).toString("utf16le");
  const changed = text.replace("\r\nQuit\r\n", "\r\nQuit to desktop\r\n");
  assert.notEqual(changed, text, "the examples' English has a line 'Quit'");
  fs.writeFileSync(english, Buffer.from(changed, "utf16le"));
}

// Values that would run or inject markup if they were not escaped; each
// shows as text, and none sets window.__pwned or opens a dialog.
const hostile = {
  script: "<script>alert(1)</script>",
  image: "\"><img src=x onerror=window.__pwned=1>",
  value: "<script>window.__pwned=2</script>",
  handler: "'><svg onload=window.__pwned=3>",
  recorded: "</script><script>window.__pwned=4</script>",
  language: "\"><img src=x onerror=window.__pwned=5>",
};

function hostileFolder() {
  const folder = path.join(scratch, "hostile");
  fs.mkdirSync(folder);
  writeSource(path.join(folder, "strings.eng"), [
    "STR_MENU_START", "Start",
    "STR_QUIT", "Quit to desktop",
    `STR_${hostile.script}`, hostile.value,
    `STR_${hostile.image}`, `${hostile.handler} %s`,
    "STR_PLAIN", "Plain text.",
    "$"]);
  writeSource(path.join(folder, "strings.fre"), [
    "STR_MENU_START", "Nouvelle partie",
    "STR_QUIT", "Quitter",
    `STR_${hostile.script}`, hostile.value,
    `STR_${hostile.image}`, `${hostile.handler} %d`,
    `STR_EXTRA_${hostile.handler}`, "X",
    "$"]);
  writeSource(path.join(folder, `strings.${hostile.language}`), [
    "STR_MENU_START", "Start",
    "STR_QUIT", hostile.recorded,
    "$"]);
  const quote = (text) => JSON.stringify(text);
  fs.writeFileSync(path.join(folder, "translation-state.txt"), [
    `fre MENU_START "Start"`,
    `fre QUIT "Quit"`,
    `fre ${quote(hostile.script)} ${quote(hostile.recorded)}`,
  ].join("\n\n") + "\n\n");
  return folder;
}

// Two languages with a fault in each of 5,000 strings: 10,000 findings.
function largeFolder() {
  const folder = path.join(scratch, "large");
  fs.mkdirSync(folder);
  const count = 5000;
  const reference = [];
  const languages = { fre: [], ger: [] };
  for (let i = 0; i < count; i++) {
    reference.push(`STR_ITEM_${i}`, `Item ${i}: take %s now.`);
    const faults = [`Objet ${i} : prends %d.`, `Objet ${i} : prends %s`, `Objet ${i + 1} : %s.`, ""];
    languages.fre.push(`STR_ITEM_${i}`, faults[i % 4]);
    languages.ger.push(`STR_ITEM_${i}`, faults[(i + 1) % 4].replace("Objet", "Ding"));
  }
  writeSource(path.join(folder, "strings.eng"), [...reference, "$"]);
  for (const [language, lines] of Object.entries(languages))
    writeSource(path.join(folder, `strings.${language}`), [...lines, "$"]);
  return folder;
}

// ---- The checks ----

const failures = [];
async function check(name, body) {
  try {
    await body();
    console.log(`ok: ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAILED: ${name}\n  ${(error && error.stack) || error}`);
  }
}

// The language of a file as the page and the state name it: the extension
// of strings.X or bstrings.X, A-Z as a-z.
function languageOf(file) {
  const match = /(?:^|[/\\])b?strings\.([^/\\]*)$/i.exec(file);
  return match ? match[1].replace(/[A-Z]/g, (c) => c.toLowerCase()) : "";
}

function placeOf(finding) {
  return finding.line ? `${finding.file}:${finding.line}:${finding.column}` : finding.file;
}

// The rows the page shows, each as "PLACE RULE".
function shownRows(page) {
  return page.$$eval("#findings tbody tr", (rows) => rows
    .filter((row) => !row.hidden && row.getClientRects().length > 0)
    .map((row) => `${row.cells[3].textContent} ${row.cells[1].textContent}`));
}

function expectedRows(findings, keep) {
  return findings.filter(keep).map((finding) => `${placeOf(finding)} ${finding.rule}`);
}

async function setFilter(page, id, value) {
  await page.select(`#${id}`, value);
}

async function search(page, text) {
  await page.$eval("#filter-text", (input) => { input.value = ""; });
  await page.type("#filter-text", text);
}

async function resetFilters(page) {
  for (const id of ["filter-language", "filter-rule", "filter-severity"]) await setFilter(page, id, "");
  await search(page, "");
  await page.$eval("#filter-text", (input) => input.dispatchEvent(new Event("input", { bubbles: true })));
}

// The numbers of each language row as the page shows them.
function languageNumbers(page) {
  return page.$$eval("table.languages tbody tr", (rows) => rows.map((row) => {
    const number = (name, part) => Number(row.querySelector(`td.${name} .${part}`).textContent
      .replace(/[^0-9]/g, ""));
    const bucket = (name) => ({ strings: number(name, "count"), words: number(name, "words") });
    return {
      language: row.querySelector("th").firstChild.textContent,
      file: row.querySelector("th .file").textContent,
      strings: number("strings", "count"),
      words: number("strings", "words"),
      current: bucket("current"),
      stale: bucket("stale"),
      untranslated: bucket("untranslated"),
      unrecorded: bucket("unrecorded"),
    };
  }));
}

async function checkReport(browser, subject, extra) {
  const page = await browser.newPage();
  const problems = [];
  const requests = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("dialog", async (dialog) => {
    problems.push(`dialog: ${dialog.message()}`);
    await dialog.dismiss();
  });
  page.on("request", (request) => requests.push(request.url()));
  await page.setViewport({ width: 1280, height: 900 });
  const url = `file://${subject.page}`;
  await page.goto(url, { waitUntil: "load" });

  await check(`${subject.name}: each language's numbers equal --statistics --format json`, async () => {
    const expected = subject.languages.map((language) => ({
      language: language.language, file: language.file, strings: language.strings,
      words: language.words, current: language.current, stale: language.stale,
      untranslated: language.untranslated, unrecorded: language.unrecorded,
    }));
    assert.deepEqual(await languageNumbers(page), expected);
  });

  await check(`${subject.name}: the table holds every finding of --format json, in order`, async () => {
    assert.deepEqual(await shownRows(page), expectedRows(subject.findings, () => true));
  });

  await check(`${subject.name}: each filter shows exactly the matching rows`, async () => {
    const filters = [
      ["filter-language", (value) => (finding) => `=${languageOf(finding.file)}` === value],
      ["filter-rule", (value) => (finding) => finding.rule === value],
      ["filter-severity", (value) => (finding) => finding.severity === value],
    ];
    for (const [id, matching] of filters) {
      const values = await page.$$eval(`#${id} option`, (options) => options.map((o) => o.value));
      for (const value of values.filter((v) => v !== "")) {
        await setFilter(page, id, value);
        assert.deepEqual(await shownRows(page), expectedRows(subject.findings, matching(value)),
          `${id} = ${value}`);
      }
      await setFilter(page, id, "");
    }
    // Two at once.
    const first = subject.findings[0];
    await setFilter(page, "filter-language", `=${languageOf(first.file)}`);
    await setFilter(page, "filter-severity", first.severity);
    assert.deepEqual(await shownRows(page), expectedRows(subject.findings, (finding) =>
      languageOf(finding.file) === languageOf(first.file) && finding.severity === first.severity));
    assert.match(await page.$eval("#shown", (p) => p.textContent), /^Showing \d+ of \d+ findings?\.$/);
    await resetFilters(page);
  });

  await check(`${subject.name}: a count of the matrix shows its findings`, async () => {
    const cells = await page.$$("table.matrix td[data-language] button");
    assert.ok(cells.length > 0);
    const last = cells[cells.length - 1];
    const [rule, language] = await last.evaluate((button) =>
      [button.parentElement.getAttribute("data-rule"), button.parentElement.getAttribute("data-language")]);
    await last.click();
    assert.deepEqual(await shownRows(page), expectedRows(subject.findings, (finding) =>
      finding.rule === rule && languageOf(finding.file) === language));
    await resetFilters(page);
  });

  await check(`${subject.name}: the search shows the rows that hold the text, in any case`, async () => {
    const words = subject.findings[0].message.split(" ").slice(0, 2).join(" ");
    for (const term of [words, words.toUpperCase()]) {
      await search(page, term);
      const shown = await shownRows(page);
      const holding = await page.$$eval("#findings tbody tr", (rows, text) => rows
        .filter((row) => row.textContent.toLowerCase().includes(text))
        .map((row) => `${row.cells[3].textContent} ${row.cells[1].textContent}`), term.toLowerCase());
      assert.deepEqual(shown, holding, term);
      assert.ok(shown.length >= 1 && shown.length <= subject.findings.length);
      const byMessage = expectedRows(subject.findings, (finding) =>
        finding.message.toLowerCase().includes(term.toLowerCase()));
      for (const row of byMessage) assert.ok(shown.includes(row), `${row} for ${term}`);
    }
    await search(page, "no finding holds this text");
    assert.deepEqual(await shownRows(page), []);
    await resetFilters(page);
  });

  await check(`${subject.name}: the headers sort from the keyboard, both ways`, async () => {
    const column = (index) => page.$$eval("#findings tbody tr", (rows, i) =>
      rows.map((row) => row.cells[i].textContent), index);
    await page.focus("#findings thead th[data-key=rule] button");
    await page.keyboard.press("Enter");
    const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
    const rules = await column(1);
    assert.deepEqual(rules, [...rules].sort(collator.compare));
    assert.equal(await page.$eval("th[data-key=rule]", (th) => th.getAttribute("aria-sort")), "ascending");
    await page.keyboard.press("Space");
    assert.deepEqual(await column(1), [...rules].sort(collator.compare).reverse());
    assert.equal(await page.$eval("th[data-key=rule]", (th) => th.getAttribute("aria-sort")), "descending");
    await page.click("#findings thead th[data-key=place] button");
    const byPlace = [...subject.findings].sort((a, b) =>
      (a.file < b.file ? -1 : a.file > b.file ? 1 : 0) || (a.line || 0) - (b.line || 0) ||
      (a.column || 0) - (b.column || 0));
    assert.deepEqual(await column(3), byPlace.map(placeOf));
    assert.equal(await page.$eval("th[data-key=rule]", (th) => th.hasAttribute("aria-sort")), false);
  });

  if (extra) await extra(page);

  await check(`${subject.name}: no request leaves the page, and the console has no error`, async () => {
    assert.deepEqual(requests, [url]);
    assert.deepEqual(problems, []);
  });
  await page.close();
}

// The hostile texts are there as text, and nothing of theirs runs.
async function checkHostile(page) {
  await check("hostile: names, identifiers and values show as text and run nothing", async () => {
    const found = await page.evaluate(() => ({
      pwned: window.__pwned,
      images: document.querySelectorAll("img").length,
      scripts: document.scripts.length,
      handlers: document.querySelectorAll("[onerror], [onload], [onmouseover]").length,
      cells: Array.from(document.querySelectorAll("td, th, option, li, dd"), (e) => e.textContent),
    }));
    assert.equal(found.pwned, undefined);
    assert.equal(found.images, 0);
    assert.equal(found.scripts, 1);
    assert.equal(found.handlers, 0);
    const anywhere = (text) => found.cells.some((cell) => cell.includes(text));
    for (const text of [hostile.script, hostile.image, hostile.value, hostile.handler,
      hostile.recorded, `strings.${hostile.language}`])
      assert.ok(anywhere(text), text);
    assert.ok(found.cells.includes(hostile.language), "the language as an option");
  });
  await check("hostile: the filters take a hostile language", async () => {
    await setFilter(page, "filter-language", `=${hostile.language}`);
    const shown = await shownRows(page);
    assert.ok(shown.length > 0 && shown.every((row) => row.includes(hostile.language)));
    await resetFilters(page);
  });
}

// Filtering 10,000 rows: the time from a change of filter to the page laid
// out again, as the browser measures it. Reported, not judged.
async function measure(page) {
  await check("large: filtering, searching and sorting 10,000 rows (times below)", async () => {
    const times = await page.evaluate(() => {
      const timed = (change) => {
        const start = performance.now();
        change();
        document.body.getBoundingClientRect();
        void document.body.offsetHeight;
        return Math.round(performance.now() - start);
      };
      const set = (id, value) => () => {
        const control = document.getElementById(id);
        control.value = value;
        control.dispatchEvent(new Event("input", { bubbles: true }));
      };
      const sort = (key) => () => document.querySelector(`th[data-key=${key}] button`).click();
      return {
        rows: document.querySelectorAll("#findings tbody tr").length,
        language: timed(set("filter-language", "=fre")),
        severity: timed(set("filter-severity", "error")),
        search: timed(set("filter-text", "item_12")),
        clear: timed(() => { set("filter-text", "")(); set("filter-severity", "")(); set("filter-language", "")(); }),
        sortRule: timed(sort("rule")),
        sortMessage: timed(sort("message")),
      };
    });
    assert.ok(times.rows >= 10000, `${times.rows} rows`);
    console.log(`  10,000 findings: ${JSON.stringify(times)} (milliseconds)`);
  });
}

// The examples' page at the widths of a desk and of a phone.
async function screenshots(browser, subject) {
  const page = await browser.newPage();
  for (const width of [1280, 420]) {
    await page.setViewport({ width, height: 900 });
    await page.goto(`file://${subject.page}`, { waitUntil: "load" });
    // The whole page in view: rows out of view are not drawn until they come into it.
    const height = await page.evaluate(() => document.documentElement.scrollHeight);
    await page.setViewport({ width, height });
    await page.screenshot({ path: path.join(outputDir, `report-${width}.png`) });
    await check(`${subject.name}: nothing overflows the page at ${width} px`, async () => {
      assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= width);
    });
  }
  await page.setJavaScriptEnabled(false);
  await page.goto(`file://${subject.page}`, { waitUntil: "load" });
  await check(`${subject.name}: without JavaScript the summary and every finding are there`, async () => {
    const seen = await page.evaluate(() => ({
      languages: document.querySelectorAll("table.languages tbody tr").length,
      rows: document.querySelectorAll("#findings tbody tr").length,
      filters: document.getElementById("filters").hidden,
      totals: document.querySelector(".totals").textContent,
    }));
    assert.equal(seen.languages, subject.languages.length);
    assert.equal(seen.rows, subject.findings.length);
    assert.equal(seen.filters, true);
    assert.match(seen.totals, /\d+ errors?/);
  });
  await page.close();
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "checkstrings-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, pipe: true, userDataDir: profile, args,
    protocolTimeout: 240000,
  });
  try {
    // A copy, so that the page names no folder of the checkout.
    const examplesCopy = path.join(scratch, "examples");
    fs.mkdirSync(examplesCopy);
    for (const name of fs.readdirSync(examplesDir).filter((name) => /^strings\./i.test(name)))
      fs.copyFileSync(path.join(examplesDir, name), path.join(examplesCopy, name));
    recordThenChangeTheEnglish(examplesCopy);
    const examples = report("examples", examplesCopy);
    await checkReport(browser, examples);
    await screenshots(browser, examples);
    await checkReport(browser, report("planted", plantedDir));
    await checkReport(browser, report("hostile", hostileFolder()), checkHostile);
    const large = report("large", largeFolder());
    await check("large: at least 10,000 findings", () => assert.ok(large.findings.length >= 10000));
    await checkReport(browser, large, measure);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  if (failures.length > 0) {
    console.log(`${failures.length} failed: ${failures.join("; ")}`);
    process.exit(1);
  }
  console.log(`screenshots in ${outputDir}`);
}

main().catch((error) => {
  console.log(`FAILED: ${(error && error.stack) || error}`);
  process.exit(1);
});
