'use strict';
// What the event function returns is not read: results that could not be converted leave no
// line, no warning and no pending exception behind. Each case runs in a child process, once
// as Node.js runs by default and once with uncaught Node-API exceptions made fatal.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { runChild } = require('./support');

const STATES = ['PAIRED', 'UNPAIRED', 'ASSOCIATING', 'PAIRED'];

// [name, the event function's result]
const CASES = [
  ['a number', '5'],
  ['an object whose getter throws', "({ get a() { throw new Error('getter failed'); } })"],
  ['a sparse array of 2^32 - 1 elements', 'new Array(2 ** 32 - 1)'],
  ['a 40 MiB string', 'big'],
];
const POLICIES = [[], ['--force-node-api-uncaught-exceptions-policy=true']];

test('the event function returns a value: the events arrive, and nothing else happens', async (t) => {
  for (const [name, result] of CASES) {
    for (const nodeArgs of POLICIES) {
      await t.test(`${name} ${nodeArgs.join(' ')}`.trim(), () => {
        // The function prints the states it was given once all have arrived, then lets the
        // module go a moment later, so that a warning raised meanwhile is seen.
        const child = runChild(`
          const sim = bridge.loadControl();
          sim.install({ testClock: true });
          const mod = bridge.loadModule();
          const big = 'x'.repeat(40 * 1024 * 1024);
          const states = [];
          mod.initialize((event) => {
            states.push(event.state);
            if (states.length === ${STATES.length}) {
              console.log(JSON.stringify(states));
              setTimeout(() => mod.deinitialize(), 100);
            }
            return ${result};
          });
          for (const text of ${JSON.stringify(STATES)}) sim.emit({ kind: 'associationState', identity: 'rc-0001', text });`,
        { nodeArgs });
        assert.equal(child.status, 0, child.stderr);
        assert.equal(child.stdout, '[1,2,3,1]\n');
        assert.equal(child.stderr, '');
        assert.deepEqual(child.lines.filter((line) => line.startsWith('ERROR\t') || line.includes('\t[Callback::')),
          []);
      });
    }
  }
});
