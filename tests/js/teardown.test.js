'use strict';
// A worker that ends while native threads still post to its callback and promises: every
// record is delivered, freed or refused, each exactly once, and the process goes on.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const { hostPath, LogCursor } = require('./support/bridge');

const DELIVERED = /^DEBUG\t\[Callback::napiThreadsafeFunctionCallJs\] Setting promise with JSValue of type 0$/;
const UNCONVERTED = 'ERROR\t(NapiConversions.cpp:N) - napi_status: An exception is pending, ' +
  '[napiValueFromJsonContainer] Unable to set property in created napi object. (failed assertion: false)';
const TORN_DOWN = 'ERROR\t[Callback::napiThreadsafeFunctionCallJs] Error calling JS callback. thread-safe function ' +
  'is being torn down.';
const CALL_FAILED = 'ERROR\t[Callback::napiThreadsafeFunctionCallJs] Error calling the JS callback. ' +
  'napi_call_function errored out.';
const REFUSED = 'ERROR\t(Callback.cpp:N) - napi_status: 16, [Callback::invokeInternal] napi_call_threadsafe_function ' +
  'failed. Deleting callbackData (failed assertion: false)';
const PROMISE_REFUSED = 'ERROR\t(Promise.cpp:N) - napi_status: 16, [Promise::invokeInternal] ' +
  'napi_call_threadsafe_function failed. Deleting data (failed assertion: false)';

// Runs `body` in a worker that has loaded the module as `mod`; resolves with the worker's
// exit code once it has ended and the module was deleted.
function runWorker(body, onMessage) {
  const worker = new Worker(`
    const { parentPort } = require('node:worker_threads');
    const m = { exports: {} };
    process.dlopen(m, ${JSON.stringify(hostPath())});
    const mod = m.exports;
    ${body}`, { eval: true });
  if (onMessage) worker.on('message', (message) => onMessage(worker, message));
  return new Promise((resolve, reject) => {
    worker.once('error', reject);
    worker.once('exit', resolve);
  });
}

// The lines after the worker's registration lines, counted by kind.
function countAfterRegistration(lines) {
  const registered = lines.findIndex((line) => line === 'INFO\tRegistered BridgeTestModule');
  assert.ok(registered >= 0);
  const counts = new Map();
  for (const line of lines.slice(registered + 2)) {
    const kind = DELIVERED.test(line) ? 'delivered' : line;
    counts.set(kind, (counts.get(kind) || 0) + 1);
  }
  return counts;
}

test('records queued when the worker exits are freed; later posts are refused', async () => {
  const log = new LogCursor();
  const code = await runWorker(`
    mod.setCallback(() => {});
    mod.emit(2, 5);               // queued, not yet delivered
    mod.emitLater(2, 3, -1);      // posted once the environment is gone
    mod.resolveLater(-1);         // settled once the environment is gone
    process.exit(0);`);
  assert.equal(code, 0);
  const counts = countAfterRegistration(log.take());
  const destroyed = [...counts.keys()].filter((kind) => kind.startsWith('INFO\tBridgeTestModule: destroyed instance '));
  assert.equal(destroyed.length, 1);
  counts.delete(destroyed[0]);
  const queued = (counts.get(UNCONVERTED) || 0) + (counts.get(TORN_DOWN) || 0);
  counts.delete(UNCONVERTED);
  counts.delete(TORN_DOWN);
  assert.equal(queued, 10);
  assert.deepEqual(Object.fromEntries(counts), { [REFUSED]: 6, [PROMISE_REFUSED]: 1 });
});

test('terminating a worker while four threads post: each event is accounted for once', async () => {
  const THREADS = 4;
  const PER_THREAD = 2000;
  const log = new LogCursor();
  const code = await runWorker(`
    let received = 0;
    mod.setCallback(() => { if (++received === 100) parentPort.postMessage('flowing'); });
    mod.emitLater(${THREADS}, ${PER_THREAD}, 0);`, (worker) => worker.terminate());
  assert.equal(code, 1);
  const counts = countAfterRegistration(log.take());
  let total = 0;
  for (const [kind, count] of counts) {
    if (kind.startsWith('INFO\tBridgeTestModule: destroyed instance ')) continue;
    assert.ok(['delivered', UNCONVERTED, CALL_FAILED, TORN_DOWN, REFUSED].includes(kind), kind);
    total += count;
  }
  assert.ok(counts.get('delivered') >= 100);
  assert.equal(total, THREADS * PER_THREAD);
});
