'use strict';
// Promises settled on the JavaScript thread and from native threads, at most once.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadModule, LogCursor, delay } = require('./support/bridge');

const mod = loadModule();
const log = new LogCursor();

const unhandled = [];
process.on('unhandledRejection', (reason) => unhandled.push(reason));

const DEVELOPER_ERROR = { message: 'Promise destroyed before it was settled. This is a developer error.' };
const IGNORED = 'ERROR\t[Promise::invoke] Promise already settled. Ignoring this settlement.';

async function rejection(promise) {
  try {
    await promise;
  } catch (reason) {
    return reason;
  }
  assert.fail('the promise was fulfilled');
}

test('a body that resolves at once: the call returns the pending promise first', async () => {
  const promise = mod.promiseCase('sync');
  assert.ok(promise instanceof Promise);
  let settled = false;
  promise.then(() => { settled = true; });
  await Promise.resolve();
  assert.equal(settled, false);
  assert.deepEqual(await promise, { status: 0 });
});

test('settlements that reach JavaScript', async () => {
  const CASES = [
    ['resolved from a native thread', 'thread', { fulfilled: { status: 1 } }],
    ['rejected by the body', 'reject', { rejected: { message: 'rejected by the body' } }],
    ['never settled', 'never', { rejected: DEVELOPER_ERROR }],
    ['empty body', 'empty', { rejected: DEVELOPER_ERROR }],
  ];
  for (const [name, mode, expected] of CASES) {
    log.take();
    const promise = mod.promiseCase(mode);
    if (expected.fulfilled) assert.deepEqual(await promise, expected.fulfilled, name);
    else assert.deepEqual(await rejection(promise), expected.rejected, name);
    assert.deepEqual(log.take(), [], name);
  }
});

test('a second settlement is logged and ignored', async () => {
  log.take();
  assert.deepEqual(await mod.promiseCase('twice'), { status: 1 });
  assert.deepEqual(log.take(), [IGNORED, IGNORED]);
});

test('eight threads settling at once: one wins, seven are ignored', async () => {
  log.take();
  const { status } = await mod.promiseCase('race');
  assert.ok(status >= 100 && status < 108, `status ${status}`);
  assert.deepEqual(await log.takeAtLeast(7), Array(7).fill(IGNORED));
});

test('many promises resolved from native threads and after a delay', async () => {
  const results = await Promise.all([
    ...Array.from({ length: 50 }, () => mod.promiseCase('thread')),
    ...Array.from({ length: 5 }, (_, i) => mod.resolveLater(5 * i)),
  ]);
  assert.deepEqual(results, [...Array(50).fill({ status: 1 }), ...Array(5).fill({ status: 0 })]);
});

test('a body that throws: the call throws and its promise is not rejected unhandled', async () => {
  log.take();
  assert.throws(() => mod.promiseCase('throw'), { message: 'body failed' });
  assert.throws(() => mod.promiseCase('keepAndThrow'), { message: 'body failed after sharing' });
  assert.deepEqual(log.take(), Array(2).fill('ERROR\tTurbo Module native method threw an exception. Throwing JS error.'));
  // The thread that kept the second promise settles it later: ignored.
  assert.deepEqual(await log.takeAtLeast(1), [IGNORED]);
  await delay(50);
  assert.deepEqual(unhandled, []);
});

test('a value that cannot be made in JavaScript rejects the promise with the failure', async () => {
  log.take();
  // 2^28 two-byte characters: 2^29 bytes of UTF-8, longer than a JavaScript string can be.
  const reason = await rejection(mod.repeatString('é', 2 ** 28));
  assert.deepEqual(reason, { message: "Unable to convert the promise's value to a JavaScript value: " +
    '[convertToNapiValue] Unable to convert from string to napi value' });
  assert.deepEqual(log.take(), ['ERROR\t(NapiConversions.cpp:N) - napi_status: Unknown failure, [convertToNapiValue] ' +
    'Unable to convert from string to napi value (failed assertion: false)']);
  // The next promise is settled as usual.
  assert.deepEqual(await mod.repeatString('é', 3), { value: 'ééé' });
});
