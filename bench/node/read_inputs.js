#!/usr/bin/env node
// What a user would write instead of the sensor: connect, read input bytes
// IB0..IB31 once, print them as hex on one line, disconnect.
//
//   node read_inputs.js ADDRESS [RACK SLOT]
'use strict';

const NodeS7 = require('nodes7');

const kBytes = 32;
// Overridable: under valgrind everything runs some fifty times slower.
const kTimeoutMs = Number(process.env.READ_INPUTS_TIMEOUT_MS) || 5000;

function fail(message) {
  process.stderr.write(`read_inputs: ${message}\n`);
  process.exit(1);
}

const args = process.argv.slice(2);
if (args.length !== 1 && args.length !== 3) {
  process.stderr.write('usage: node read_inputs.js ADDRESS [RACK SLOT]\n');
  process.exit(2);
}
const host = args[0];
const rack = args.length === 3 ? Number(args[1]) : 0;
const slot = args.length === 3 ? Number(args[2]) : 2;

// nodes7 reconnects and retries on its own; a one-shot read must give up instead.
setTimeout(() => fail(`no answer from ${host} within ${kTimeoutMs} ms`), kTimeoutMs);

// silent: nodes7 otherwise logs its progress to stdout.
const conn = new NodeS7({ silent: true });
conn.initiateConnection({ host, port: 102, rack, slot, timeout: kTimeoutMs }, (err) => {
  if (err !== undefined) fail(`cannot connect to ${host}: ${err.code || err}`);
  // One array item: IB0 as 32 bytes.
  conn.addItems('IB0.' + kBytes);
  conn.readAllItems((anythingBad, values) => {
    const bytes = values['IB0.' + kBytes];
    if (anythingBad || !Array.isArray(bytes) || bytes.length !== kBytes) {
      fail(`reading IB0..IB${kBytes - 1} failed: ${JSON.stringify(bytes)}`);
    }
    const text = bytes.map((b) => b.toString(16).toUpperCase().padStart(2, '0')).join(' ');
    conn.dropConnection(() => {
      process.stdout.write(text + '\n');
      process.exit(0);
    });
  });
});
