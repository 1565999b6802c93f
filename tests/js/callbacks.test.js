'use strict';
// JavaScript callbacks called from native threads, their results and their failures.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadModule, LogCursor, runChild } = require('./support/bridge');

const mod = loadModule();
const log = new LogCursor();

// Collects the events given to the stored callback until `count` have arrived.
function collect(count) {
  const events = [];
  let done;
  const finished = new Promise((resolve) => { done = resolve; });
  mod.setCallback((event) => {
    events.push(event);
    if (events.length === count) done(events);
  });
  return finished;
}

test('eight native threads: every event arrives, each thread in its own order', async () => {
  const THREADS = 8;
  const PER_THREAD = 250;
  const arrived = collect(THREADS * PER_THREAD);
  assert.equal(mod.emit(THREADS, PER_THREAD), THREADS * PER_THREAD);
  const events = await arrived;
  mod.clearCallback();
  for (let t = 0; t < THREADS; ++t) {
    const seqs = events.filter((event) => event.thread === t).map((event) => event.seq);
    assert.deepEqual(seqs, Array.from({ length: PER_THREAD }, (_, i) => i), `thread ${t}`);
  }
  assert.deepEqual(Object.keys(events[0]), ['seq', 'thread']);
});

test("the function's result reaches the native caller's future", async (t) => {
  const CASES = [
    ['a number', () => 5, { result: 5, type: 10 }],
    ['nothing', () => {}, { result: null, type: 0 }],
    ['null', () => null, { result: null, type: 0 }],
    ['a string', () => 'text', { result: 'text', type: 11 }],
    ['a boolean', () => false, { result: false, type: 1 }],
    ['an array', () => [1, 'a'], { result: [1, 'a'], type: 12 }],
    ['an object', () => ({ b: [true], a: 1 }), { result: { a: 1, b: [true] }, type: 13 }],
  ];
  for (const [name, fn, expected] of CASES) {
    await t.test(name, async () => {
      mod.setCallback(fn);
      log.take();
      assert.deepEqual(await mod.callCallback({}), expected);
      mod.clearCallback();
      assert.deepEqual(log.take(),
        [`DEBUG\t[Callback::napiThreadsafeFunctionCallJs] Setting promise with JSValue of type ${expected.type}`]);
    });
  }
});

test('the function receives the object argument', async () => {
  let received;
  mod.setCallback((argument) => { received = argument; return 1; });
  await mod.callCallback({ b: 'x', a: [1, { c: null }] });
  mod.clearCallback();
  assert.deepEqual(received, { a: [1, { c: null }], b: 'x' });
  assert.deepEqual(Object.keys(received), ['a', 'b']);
});

test('a result that cannot be converted puts the report into the future', async (t) => {
  const cyclic = {};
  cyclic.self = cyclic;
  const CASES = [
    ['a BigInt', () => 1n, '[nativeJsValueFromNapiValue] BigInt is not supported within JSArray or JSObject.',
      '(failed assertion: valueType != napi_bigint)'],
    ['a cyclic object', () => cyclic,
      '[nativeJsValueFromNapiValue] Arrays and objects nested deeper than 100 levels are not supported.',
      '(failed assertion: depth < kMaxNestingDepth)'],
  ];
  for (const [name, fn, text, condition] of CASES) {
    await t.test(name, async () => {
      mod.setCallback(fn);
      log.take();
      assert.deepEqual(await mod.callCallback({}), { error: text });
      mod.clearCallback();
      assert.deepEqual(log.take(), [`ERROR\t(NapiConversions.cpp:N) - ${text} ${condition}`]);
    });
  }
});

// Results whose reading would be unbounded, each in a child process stopped after 20 seconds:
// the future fails within a second of the process's processor time, which a loaded machine
// does not stretch as it does the wall clock.
test('a result too large to read puts the report into the future within a second', async (t) => {
  const tooMany = (fn) =>
    `${fn} More than 100000 array elements and object members in one value are not supported.`;
  const CASES = [
    ['a sparse array of 2^32 - 1 elements', '() => ({ a: new Array(2 ** 32 - 1) })',
      tooMany('[convertFromNapiValueToVector]')],
    ['27 objects, each holding the next twice',
      '() => { let o = {}; for (let i = 0; i < 26; ++i) o = { a: o, b: o }; return o; }',
      tooMany('[nativeJsValueFromNapiValue]')],
  ];
  for (const [name, fn, text] of CASES) {
    await t.test(name, () => {
      const child = runChild(`
        const mod = bridge.loadModule();
        mod.setCallback(${fn});
        const start = process.cpuUsage();
        mod.callCallback({}).then((result) => {
          const used = process.cpuUsage(start);
          console.log(JSON.stringify({ result, fast: used.user + used.system < 1000000 }));
          mod.clearCallback();
        });`, { timeout: 20000 });
      assert.equal(child.status, 0, child.stderr);
      assert.deepEqual(JSON.parse(child.stdout), { result: { error: text }, fast: true });
      assert.deepEqual(child.lines.filter((line) => line.startsWith('ERROR\t(')),
        [`ERROR\t(NapiConversions.cpp:N) - ${text} (failed assertion: count <= budget.remaining)`]);
    });
  }
});

test('a call on an empty callback fails in the future and is reported', async () => {
  mod.clearCallback();
  log.take();
  assert.deepEqual(await mod.callCallback({}), { error: 'Error calling JS callback.' });
  assert.deepEqual(log.take(), ['ERROR\t(Callback.cpp:N) - napi_status: 1, [Callback::invokeInternal] ' +
    'napi_call_threadsafe_function failed. Deleting callbackData (failed assertion: false)']);
});

test('replacing the callback: calls queued on the old function still reach it', async () => {
  const first = [];
  const second = [];
  let allArrived;
  const arrived = new Promise((resolve) => { allArrived = resolve; });
  const check = () => { if (first.length === 3 && second.length === 2) allArrived(); };
  mod.setCallback((event) => { first.push(event.seq); check(); });
  mod.emit(1, 3);
  mod.setCallback((event) => { second.push(event.seq); check(); });
  mod.emit(1, 2);
  await arrived;
  mod.clearCallback();
  assert.deepEqual(first, [0, 1, 2]);
  assert.deepEqual(second, [0, 1]);
});

test('a throwing function: logged, and the future fails; Node.js warns about the exception', async () => {
  const warnings = [];
  const onWarning = (warning) => warnings.push(warning.code);
  process.on('warning', onWarning);
  mod.setCallback(() => { throw new Error('callback failed'); });
  log.take();
  assert.deepEqual(await mod.callCallback({}), { error: 'Error calling the JS callback. napi_call_function errored out.' });
  mod.clearCallback();
  await new Promise((resolve) => setImmediate(resolve));
  process.off('warning', onWarning);
  assert.deepEqual(log.take(),
    ['ERROR\t[Callback::napiThreadsafeFunctionCallJs] Error calling the JS callback. napi_call_function errored out.']);
  assert.deepEqual(warnings, ['DEP0168']);
});

test('under the uncaught-exception policy a throwing function ends the process', () => {
  const child = runChild(`
    const mod = bridge.loadModule();
    mod.setCallback(() => { throw new Error('callback failed'); });
    mod.emit(1, 1);
  `, { nodeArgs: ['--force-node-api-uncaught-exceptions-policy=true'] });
  assert.equal(child.status, 1);
  assert.match(child.stderr, /Error: callback failed/);
  assert.deepEqual(child.lines.slice(-1),
    ['ERROR\t[Callback::napiThreadsafeFunctionCallJs] Error calling the JS callback. napi_call_function errored out.']);
});
