'use strict';
// The process ends on the main thread while the service emits: no instance-data finaliser
// runs, so the client's event threads go on through the library's exit. Each case runs in a
// child process; the child ends as asked and nothing (a sanitizer in its build) reports.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { runChild } = require('./support');

// The child: a real-time service, the module initialised with `fn`, then a storm of
// association and connection events for every accessory.
function exitingChild(fn, nodeArgs) {
  return runChild(`
    const sim = bridge.loadControl();
    sim.install({ testClock: false });
    const mod = bridge.loadModule();
    let received = 0;
    mod.initialize(${fn});
    const identities = sim.accessories().map((accessory) => accessory.identity);
    for (let round = 0; round < 1000; ++round) {
      for (const identity of identities) {
        sim.emit({ kind: 'associationState', identity, text: round % 2 ? 'PAIRED' : 'ASSOCIATING' });
        sim.emit({ kind: 'connectionState', identity, text: round % 2 ? 'CONNECTED' : 'CONNECTING' });
      }
    }`, { nodeArgs, timeout: 60000 });
}

test('the process ends from inside the event function while events flow', () => {
  const THROWN = 'Error: event function failed';
  const CASES = [
    ['process.exit()', '() => { if (++received === 50) process.exit(0); }', [], 0, ''],
    ['an uncaught exception of a task it queues',
      "() => { if (++received === 50) setImmediate(() => { throw new Error('event function failed'); }); }", [], 1,
      THROWN],
    ['an exception of its own, made fatal',
      "() => { if (++received === 50) throw new Error('event function failed'); }",
      ['--force-node-api-uncaught-exceptions-policy=true'], 1, THROWN],
  ];
  for (const [name, fn, nodeArgs, status, thrown] of CASES) {
    for (let run = 0; run < 3; ++run) {
      const child = exitingChild(fn, nodeArgs);
      assert.equal(child.signal, null, `${name}: ${child.stderr}`);
      assert.equal(child.status, status, `${name}: ${child.stderr}`);
      assert.doesNotMatch(child.stderr, /Sanitizer|runtime error/, name);
      assert.ok(child.stderr.includes(thrown), `${name}: ${child.stderr}`);
    }
  }
});
