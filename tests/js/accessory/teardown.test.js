'use strict';
// A worker that loads the module and is terminated while events flow to it: the module is
// destroyed with its environment, the service is left holding nothing, the process goes on.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const { loadControl, hostPath, ModuleLog, delay, settle, NOTHING_HELD } = require('./support');

const sim = loadControl();

// Starts a worker that initialises the module and runs `start(mod)`, then calls `flow()` here;
// the worker is terminated once `count` events have reached it. Resolves with its exit code.
function terminateWhileFlowing(start, flow, count) {
  const worker = new Worker(`
    const { parentPort } = require('node:worker_threads');
    const m = { exports: {} };
    process.dlopen(m, ${JSON.stringify(hostPath())});
    const mod = m.exports;
    let received = 0;
    const status = mod.initialize(() => { if (++received === ${count}) parentPort.postMessage('flowing'); });
    (${start.toString()})(mod);
    parentPort.postMessage(status === 0 ? 'started' : 'failed ' + status);`, { eval: true });
  return new Promise((resolve, reject) => {
    worker.on('message', (message) => {
      if (message === 'flowing') worker.terminate();
      else if (message === 'started') flow();
      else reject(new Error(message));
    });
    worker.once('error', reject);
    worker.once('exit', resolve);
  });
}

test('a worker terminated while events flow', async () => {
  sim.install({ testClock: false });
  const identities = sim.accessories().map((accessory) => accessory.identity);
  const CASES = [
    ['association and connection events', () => {}, () => {
      for (let round = 0; round < 250; ++round) {
        for (const identity of identities) {
          sim.emit({ kind: 'associationState', identity, text: round % 2 ? 'PAIRED' : 'ASSOCIATING' });
          sim.emit({ kind: 'connectionState', identity, text: round % 2 ? 'CONNECTED' : 'CONNECTING' });
        }
      }
    }],
    ['accessories found by a discovery it started',
      (mod) => mod.startAccessoryDiscovery('accessory.protocol.ANY', 'accessory.category.ANY', 2),
      () => {
        for (let round = 0; round < 250; ++round) sim.emit({ kind: 'discovered', identities });
      }],
  ];
  for (const [name, start, flow] of CASES) {
    const log = new ModuleLog();
    assert.equal(await terminateWhileFlowing(start, flow, 100), 1, name);
    // The discovery ends at the end of its duration; then the service holds nothing.
    const deadline = Date.now() + 10000;
    while (sim.discoveryRunning() && Date.now() < deadline) await delay(50);
    await settle(sim);
    assert.deepEqual(sim.counters(), NOTHING_HELD, name);
    assert.deepEqual(sim.listenerErrors(), [], name);
    // The module went with the worker's environment, and its client with it.
    assert.deepEqual(log.tagged().filter((line) => line.includes('deinitialize: done')),
      ['INFO\t[QuorClientConnControl]deinitialize: done'], name);
  }
});
