#!/usr/bin/env node
// Turns the figures bench/run.sh collected into one table and the goals.
//
//   node report.js FIGURES.tsv
// Each line: key, label, hyperfine JSON file, instructions (Ir), peak RSS
// samples in KiB (comma-separated). The key "min_client" is the baseline,
// "sensor" the subject the goals are about.
'use strict';

const fs = require('fs');

const kGoals = [
  { what: 'instructions', field: 'instructions', limit: 1.5, show: (v) => group(v) },
  { what: 'peak memory', field: 'rssKiB', limit: 1.5, show: (v) => `${group(v)} KiB` },
  { what: 'median wall time', field: 'medianMs', limit: 1.1, show: (v) => `${v.toFixed(3)} ms` },
];

function group(n) {
  return Math.round(n).toString().replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function load(file) {
  return fs.readFileSync(file, 'utf8').trim().split('\n').map((line) => {
    const [key, label, json, ir, rss] = line.split('\t');
    const timing = JSON.parse(fs.readFileSync(json, 'utf8')).results[0];
    return {
      key,
      label,
      runs: timing.times.length,
      medianMs: timing.median * 1000,
      stddevMs: timing.stddev * 1000,
      minMs: timing.min * 1000,
      maxMs: timing.max * 1000,
      instructions: Number(ir),
      rssKiB: median(rss.split(',').map(Number)),
    };
  });
}

function table(rows, base) {
  const ratio = (row, field) => (row[field] / base[field]).toFixed(2) + 'x';
  const header = ['subject', 'runs', 'median ms', '± stddev', 'min–max ms', 'instructions', 'peak RSS KiB',
    'wall/min', 'instr/min', 'RSS/min'];
  const lines = rows.map((r) => [
    r.label,
    String(r.runs),
    r.medianMs.toFixed(3),
    '±' + r.stddevMs.toFixed(3),
    `${r.minMs.toFixed(3)}–${r.maxMs.toFixed(3)}`,
    group(r.instructions),
    group(r.rssKiB),
    ratio(r, 'medianMs'),
    ratio(r, 'instructions'),
    ratio(r, 'rssKiB'),
  ]);
  const widths = header.map((h, i) => Math.max(h.length, ...lines.map((l) => l[i].length)));
  // The subject column reads best left-aligned, the figures right-aligned.
  const format = (cells) => cells.map((c, i) => (i === 0 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ');
  return [format(header), widths.map((w) => '-'.repeat(w)).join('  '), ...lines.map(format)].join('\n');
}

function goals(subject, base) {
  const out = [`goals for ${subject.label}, against ${base.label}:`];
  for (const goal of kGoals) {
    const ratio = subject[goal.field] / base[goal.field];
    const verdict = ratio <= goal.limit ? 'met    ' : 'NOT MET';
    out.push(`  ${(goal.what + ' within ' + goal.limit + 'x').padEnd(29)} ${verdict}  ` +
      `${goal.show(subject[goal.field])} vs ${goal.show(base[goal.field])} = ${ratio.toFixed(2)}x`);
  }
  return out.join('\n');
}

const rows = load(process.argv[2]);
const base = rows.find((r) => r.key === 'min_client');
const subject = rows.find((r) => r.key === 'sensor');
console.log(table(rows, base));
console.log('\nspread: ± one standard deviation of the wall time, then the fastest and slowest run;');
console.log('instructions: callgrind total Ir of one run; peak RSS: median of the runs measured with /usr/bin/time.');
console.log('\n' + goals(subject, base));
