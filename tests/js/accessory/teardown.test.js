'use strict';
// A worker that loads the module and is terminated while events flow to it: the module is
// destroyed with its environment, the service is left holding nothing, the process goes on.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const { loadControl, hostPath, ModuleLog, settle, NOTHING_HELD } = require('./support');

const sim = loadControl();

// Starts a worker that initialises the module and runs `start(mod)`; it posts 'flowing' once
// `count` events have arrived. Resolves with the worker's exit code after terminating it then.
function terminateWhileFlowing(start, count) {
  const worker = new Worker(`
    const { parentPort } = require('node:worker_threads');
    const m = { exports: {} };
    process.dlopen(m, ${JSON.stringify(hostPath())});
    const mod = m.exports;
    let received = 0;
    const status = mod.initialize(() => { if (++received === ${count}) parentPort.postMessage('flowing'); });
    parentPort.postMessage(status === 0 ? 'initialized' : 'failed ' + status);
    (${start.toString()})(mod);`, { eval: true });
  return new Promise((resolve, reject) => {
    worker.on('message', (message) => {
      if (message === 'flowing') worker.terminate();
      else if (message !== 'initialized') reject(new Error(message));
      else emitting();
    });
    worker.once('error', reject);
    worker.once('exit', resolve);
  });
}

let emitting = () => {};

test('terminated while association and connection events flow', async () => {
  sim.install({ testClock: false });
  const identities = sim.accessories().map((accessory) => accessory.identity);
  emitting = () => {
    for (let round = 0; round < 250; ++round) {
      for (const identity of identities) {
        sim.emit({ kind: 'associationState', identity, text: round % 2 ? 'PAIRED' : 'ASSOCIATING' });
        sim.emit({ kind: 'connectionState', identity, text: round % 2 ? 'CONNECTED' : 'CONNECTING' });
      }
    }
  };
  const log = new ModuleLog();
  assert.equal(await terminateWhileFlowing(() => {}, 100), 1);
  await settle(sim);
  // The module went with the worker's environment, and its client with it.
  assert.deepEqual(log.tagged().filter((line) => line.includes('deinitialize: done')),
    ['INFO\t[QuorClientConnControl]deinitialize: done']);
  assert.deepEqual(sim.counters(), NOTHING_HELD);
  assert.deepEqual(sim.listenerErrors(), []);
});
