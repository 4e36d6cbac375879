// kReportStyle and kReportScript: the page's look and its sorting and
// filtering, plain CSS and plain JavaScript.
#include "check/html_report_page.h"

// Supplies the status page's look and behaviour as two raw string constants that the page embeds
// whole. Both depend on names in the page's markup: the style sheet on classes, the script on ids,
// on data- attributes and on the order of the table's cells, so a renamed class, id or attribute
// must change on both sides. The script reads the findings rows once into an array, and filtering,
// sorting and the matrix's counts all work from that array and the filter controls. Narrow screens
// drop the languages table's header row, so the style sheet writes those column labels itself, as
// it does for some findings cells.
const char kReportStyle[] = R"css(
:root {
  color-scheme: light;
  --ink: #1b1f24; --muted: #4a5360; --line: #d0d7de; --panel: #f6f8fa; --accent: #0550ae;
  --current: #1a7f37; --stale: #9a6700; --untranslated: #cf222e; --unrecorded: #6e7781;
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; }
body {
  margin: 0; color: var(--ink); background: #fff;
  font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans",
    sans-serif;
}
header, main { max-width: 1280px; margin: 0 auto; padding: 0 20px; }
header { padding-top: 20px; padding-bottom: 8px; border-bottom: 1px solid var(--line); }
h1 { font-size: 1.6rem; margin: 0 0 8px; }
h2 { font-size: 1.25rem; margin: 28px 0 8px; }
.defs { position: absolute; width: 0; height: 0; overflow: hidden; }
.facts { display: flex; flex-wrap: wrap; gap: 4px 24px; margin: 0 0 12px; }
.facts div { display: flex; gap: 6px; min-width: 0; }
.facts dt { color: var(--muted); }
.facts dt::after { content: ":"; }
.facts dd { margin: 0; font-weight: 600; overflow-wrap: anywhere; }
.totals {
  display: flex; flex-wrap: wrap; gap: 12px; list-style: none; margin: 0 0 12px; padding: 0;
}
.totals li {
  border: 1px solid var(--line); border-radius: 6px; padding: 6px 14px; background: var(--panel);
  min-width: 7.5em;
}
.totals .number { display: block; font-size: 1.5rem; font-weight: 700; line-height: 1.2; }
.totals .total-errors { border-left: 6px solid #a40e26; }
.totals .total-warnings { border-left: 6px solid #9a6700; }
.scroll { overflow-x: auto; max-width: 100%; }
table { border-collapse: collapse; }
th, td {
  text-align: left; vertical-align: top; padding: 6px 8px; border-bottom: 1px solid var(--line);
}
thead th { background: var(--panel); font-weight: 600; white-space: nowrap; }
.none { color: var(--muted); font-style: italic; }
.legend {
  display: flex; flex-wrap: wrap; gap: 6px 18px; list-style: none; padding: 0; margin: 0 0 8px;
}
.legend li { display: flex; align-items: center; gap: 6px; }
.legend svg { border: 1px solid var(--ink); }
table.languages { width: 100%; }
.languages td.bar { width: 32%; min-width: 140px; vertical-align: middle; }
.languages td.bar svg { display: block; width: 100%; height: 22px; border: 1px solid var(--ink); }
.languages .file { display: block; font-weight: 400; color: var(--muted); font-size: .85rem; }
.count { font-weight: 600; }
.pct, .words { display: block; color: var(--muted); font-size: .85rem; white-space: nowrap; }
td.n { white-space: nowrap; }
table.matrix td, table.matrix th { text-align: right; }
table.matrix th[scope=row], table.matrix thead th:first-child { text-align: left; }
table.matrix td { min-width: 3.2em; }
.h0 { color: var(--muted); }
.h1 { background: #ddf4ff; }
.h2 { background: #b6e3ff; }
.h3 { background: #54aeff; }
.h4 { background: #0550ae; color: #fff; }
.h4 button { color: #fff; }
td button, th button {
  font: inherit; color: inherit; background: none; border: 0; padding: 0; cursor: pointer;
  text-decoration: underline; text-underline-offset: 2px;
}
th button { text-decoration: none; font-weight: 600; }
th button::after { content: " \2195"; color: var(--muted); }
th[aria-sort=ascending] button::after { content: " \2191"; color: var(--ink); }
th[aria-sort=descending] button::after { content: " \2193"; color: var(--ink); }
button:focus-visible, select:focus-visible, input:focus-visible {
  outline: 3px solid var(--accent); outline-offset: 2px;
}
.filters { display: flex; flex-wrap: wrap; gap: 10px 16px; align-items: end; margin: 0 0 8px; }
.filters label { display: flex; flex-direction: column; font-size: .85rem; color: var(--muted); }
.filters select, .filters input {
  font: inherit; color: var(--ink); padding: 5px 8px; border: 1px solid #6e7781; border-radius: 4px;
  background: #fff; min-width: 9em; max-width: 100%;
}
.filters .search { flex: 1 1 16em; }
.filters .search input { width: 100%; }
#shown { margin: 4px 0 8px; color: var(--muted); }
/* Each row a grid of the same columns, rendered only when it comes into
   view: 10,000 rows filter and sort without laying out every cell. */
table.findings, .findings thead, .findings tbody { display: block; width: 100%; font-size: .92rem; }
.findings tr {
  display: grid; border-bottom: 1px solid var(--line);
  grid-template-columns:
    7.5em 10.5em 7.5em 11em minmax(12em, 2fr) 10em minmax(9em, 1.2fr) minmax(9em, 1.2fr);
}
.findings tbody tr { content-visibility: auto; contain-intrinsic-size: auto 5em; }
.findings th, .findings td { border-bottom: 0; min-width: 0; }
.findings thead tr { background: var(--panel); }
table.findings td { overflow-wrap: anywhere; }
table.findings td.tag { overflow-wrap: break-word; }
table.findings td.place, table.findings td.id {
  font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: .85rem;
  overflow-wrap: break-word;
}
table.findings td.text { white-space: pre-wrap; }
.notes { margin: 4px 0 0; padding-left: 1.1em; color: var(--muted); font-size: .85rem; }
.sev {
  display: inline-block; padding: 0 6px; border-radius: 4px; font-weight: 600; white-space: nowrap;
}
.sev-error { background: #ffebe9; color: #a40e26; border: 1px solid #a40e26; }
.sev-warning { background: #fff8c5; color: #6a4200; border: 1px dashed #6a4200; }
.sev-note { background: #ddf4ff; color: #0a3069; border: 1px dotted #0a3069; }
footer {
  max-width: 1280px; margin: 24px auto; padding: 0 20px; color: var(--muted); font-size: .85rem;
}
@media (max-width: 640px) {
  header, main, footer { padding-left: 12px; padding-right: 12px; }
  h1 { font-size: 1.3rem; }
  .totals li { min-width: 0; flex: 1 1 40%; }
  /* The languages and the findings as cards, each cell under its label. */
  .scroll.stack { overflow-x: visible; }
  table.stack, .stack tbody, .stack tbody tr, .stack td, .stack tbody th {
    display: block; width: auto;
  }
  .stack thead tr { display: flex; flex-wrap: wrap; gap: 2px 12px; }
  .stack thead th { display: block; border: 0; padding: 2px 0; background: none; }
  .stack thead { display: block; margin-bottom: 6px; }
  table.languages thead { display: none; }
  .stack tbody tr {
    border: 1px solid var(--line); border-radius: 6px; margin: 0 0 10px; padding: 6px 10px;
  }
  .stack td, .stack tbody th { border: 0; padding: 2px 0; }
  .stack td:empty { display: none; }
  .languages td.bar { width: auto; min-width: 0; padding: 4px 0 6px; }
  .languages td.n { display: inline-block; vertical-align: top; margin: 0 14px 4px 0; }
  .languages td.n::before { display: block; color: var(--muted); font-size: .8rem; }
  .languages td.strings::before { content: "Strings"; }
  .languages td.current::before { content: "Current"; }
  .languages td.stale::before { content: "Stale"; }
  .languages td.untranslated::before { content: "Untranslated"; }
  .languages td.unrecorded::before { content: "Unrecorded"; }
  .languages td.left::before { content: "Words left"; }
  table.findings td.tag { display: inline-block; margin-right: 10px; }
  table.findings td.text::before, table.findings td.id::before {
    color: var(--muted); font-family: system-ui, sans-serif; font-size: .8rem; margin-right: 6px;
  }
  table.findings td.id::before { content: "Identifier"; }
  table.findings td[data-text=reference]::before { content: "Reference"; }
  table.findings td[data-text=translation]::before { content: "Translation"; }
}
)css";

// Looks up its elements as soon as it runs, so the findings table must already be parsed; without
// the table or the form it does nothing. Languages are compared with a leading "=", which keeps a
// finding of no language ("=") apart from the empty choice that means all languages. A second
// click on the same header reverses the order, but equal rows fall back to their original index in
// both directions. A matrix count without data-language chooses every language, and choosing a
// count also clears severity and text, so that earlier filters do not narrow the result.
const char kReportScript[] = R"js(
(function () {
  "use strict";
  var table = document.getElementById("findings");
  var form = document.getElementById("filters");
  if (!table || !form) return;
  var body = table.tBodies[0];
  var shownLine = document.getElementById("shown");
  var controls = {
    language: document.getElementById("filter-language"),
    rule: document.getElementById("filter-rule"),
    severity: document.getElementById("filter-severity"),
    text: document.getElementById("filter-text")
  };
  var rank = { error: 0, warning: 1, note: 2 };
  var collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  var items = Array.prototype.map.call(body.rows, function (row, index) {
    return {
      row: row,
      index: index,
      severity: row.getAttribute("data-severity"),
      rule: row.getAttribute("data-rule"),
      language: "=" + row.getAttribute("data-language"),
      file: row.getAttribute("data-file"),
      line: Number(row.getAttribute("data-line")),
      column: Number(row.getAttribute("data-column")),
      search: row.textContent.toLowerCase(),
      texts: null
    };
  });

  function apply() {
    var language = controls.language.value;
    var rule = controls.rule.value;
    var severity = controls.severity.value;
    var text = controls.text.value.trim().toLowerCase();
    var shown = 0;
    for (var i = 0; i < items.length; i++) {
      var item = items[i];
      var match = (!language || item.language === language) && (!rule || item.rule === rule) &&
        (!severity || item.severity === severity) && (!text || item.search.indexOf(text) !== -1);
      if (item.row.hidden === match) item.row.hidden = !match;
      if (match) shown++;
    }
    shownLine.textContent =
      "Showing " + shown + " of " + items.length +
      (items.length === 1 ? " finding." : " findings.");
  }

  function cellText(item, column) {
    if (!item.texts) item.texts = [];
    if (item.texts[column] === undefined) item.texts[column] = item.row.cells[column].textContent;
    return item.texts[column];
  }

  function comparer(key, column) {
    if (key === "severity") return function (a, b) { return rank[a.severity] - rank[b.severity]; };
    if (key === "place") {
      return function (a, b) {
        return (a.file < b.file ? -1 : a.file > b.file ? 1 : 0) || a.line - b.line ||
          a.column - b.column;
      };
    }
    return function (a, b) { return collator.compare(cellText(a, column), cellText(b, column)); };
  }

  var headers = table.tHead.rows[0].cells;
  var sorted = { key: "", descending: false };
  function sortBy(th, column) {
    var key = th.getAttribute("data-key");
    sorted.descending = sorted.key === key ? !sorted.descending : false;
    sorted.key = key;
    var compare = comparer(key, column);
    var sign = sorted.descending ? -1 : 1;
    var order = items.slice().sort(function (a, b) {
      return sign * compare(a, b) || a.index - b.index;
    });
    var fragment = document.createDocumentFragment();
    for (var i = 0; i < order.length; i++) fragment.appendChild(order[i].row);
    body.appendChild(fragment);
    for (var j = 0; j < headers.length; j++) headers[j].removeAttribute("aria-sort");
    th.setAttribute("aria-sort", sorted.descending ? "descending" : "ascending");
  }
  Array.prototype.forEach.call(headers, function (th, column) {
    if (!th.getAttribute("data-key")) return;
    var button = document.createElement("button");
    button.type = "button";
    button.textContent = th.textContent;
    button.title = "Sort by " + th.textContent.toLowerCase();
    th.textContent = "";
    th.appendChild(button);
    button.addEventListener("click", function () { sortBy(th, column); });
  });

  // A count of the matrix chooses its rule and language in the filters.
  function choose(select, value) {
    for (var i = 0; i < select.options.length; i++)
      if (select.options[i].value === value) { select.selectedIndex = i; return; }
    select.selectedIndex = 0;
  }
  var counts = document.querySelectorAll("table.matrix td[data-rule]");
  Array.prototype.forEach.call(counts, function (td) {
    if (td.textContent === "0") return;
    var button = document.createElement("button");
    button.type = "button";
    button.textContent = td.textContent;
    button.title = "Show these findings";
    td.textContent = "";
    td.appendChild(button);
    button.addEventListener("click", function () {
      choose(controls.rule, td.getAttribute("data-rule"));
      var language = td.getAttribute("data-language");
      choose(controls.language, language === null ? "" : "=" + language);
      choose(controls.severity, "");
      controls.text.value = "";
      apply();
      table.scrollIntoView();
      controls.rule.focus();
    });
  });

  form.addEventListener("submit", function (event) { event.preventDefault(); });
  form.addEventListener("input", apply);
  form.hidden = false;
  apply();
})();
)js";
