'use strict';
// Workers terminated while they are inside a promise method or load the module: once the
// environment stops, Node-API refuses the calls that would run JavaScript. The bridge
// reports each refusal and the call or the load fails; the process goes on. Each case runs
// in a child process that starts and terminates its workers one after the other.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { runChild } = require('./support/bridge');

const REGISTRATION = [
  'INFO\tRozaZezu entry function called for BridgeTestModule',
  "ERROR\tThe 'MethodArgumentCount' passed to 'addMethod' for 'mismatch' does not match its signature.",
  'INFO\tRegistered BridgeTestModule',
];
const THREAD_LINE = /^INFO\tJS Thread Id: \d+$/;
const DESTROYED_LINE = /^INFO\tBridgeTestModule: destroyed instance \d+$/;

const refused = (file, text) =>
  `ERROR\t(${file}:N) - napi_status: An exception is pending, ${text} (failed assertion: false)`;
const PROMISE_REFUSED = refused('NapiConversions.cpp', '[convertToNapiValue] napi_create_promise failed.');
const DEFINE_REFUSED = refused('VantorTurboModule.cpp', 'Unable to define properties in registerVantorTurboModule');
const LOAD_FAILED = 'ERROR\t[registerVantorTurboModule] Unable to register the module: Unable to define ' +
  'properties in registerVantorTurboModule';
const TRANSLATED = 'ERROR\tTurbo Module native method threw an exception. Throwing JS error.';
const UNTRANSLATED = "DEBUG\tTurbo Module native method threw an exception that couldn't be translated to a JS " +
  'error. This could be because because there was already a pending exception.';
// What else a stopping environment makes the bridge write: settlements and calls that were
// queued before, or posted after, the environment stopped.
const SETTLEMENT_REFUSED =
  refused('NapiConversions.cpp', '[napiValueFromJsonContainer] Unable to set property in created napi object.');
// An argument whose reading was refused: the call fails before the method runs.
const ARGUMENT_REFUSED = new RegExp('^ERROR\t\\(NapiConversions\\.cpp:N\\) - napi_status: An exception is pending, ' +
  '\\[(nativeJsValueFromNapiValue|convertFromNapiValueToVector)\\] .* \\(failed assertion: false\\)$');
const QUEUE_CLOSED = [
  'ERROR\t(Promise.cpp:N) - napi_status: 16, [Promise::invokeInternal] napi_call_threadsafe_function failed. ' +
    'Deleting data (failed assertion: false)',
  'ERROR\t(Callback.cpp:N) - napi_status: 16, [Callback::invokeInternal] napi_call_threadsafe_function failed. ' +
    'Deleting callbackData (failed assertion: false)',
  'ERROR\t[Callback::napiThreadsafeFunctionCallJs] Error calling JS callback. thread-safe function is being torn down.',
];

// Starts `rounds` workers one after the other; each runs `body`, where `load()` loads the
// module, and posts when it is busy; it is terminated 0 to 2 ms later. The child prints
// "terminated <rounds>" at the end.
function terminateWorkers(rounds, body, env = {}) {
  const worker = `
    const { parentPort } = require('node:worker_threads');
    const load = () => {
      const m = { exports: {} };
      process.dlopen(m, ${JSON.stringify(process.env.VANTORSCRIPT_HOST)});
      return m.exports;
    };
    ${body}`;
  return runChild(`
    const { Worker } = require('node:worker_threads');
    (async () => {
      for (let round = 0; round < ${rounds}; ++round) {
        const worker = new Worker(${JSON.stringify(worker)}, { eval: true });
        await new Promise((resolve, reject) => { worker.once('message', resolve); worker.once('error', reject); });
        await new Promise((resolve) => setTimeout(resolve, round % 3));
        await worker.terminate();
      }
      console.log('terminated ${rounds}');
    })();`, { env });
}

// The child's lines other than those of loading and unloading, counted by line.
function countOtherLines(lines) {
  const counts = {};
  for (const line of lines) {
    if (REGISTRATION.includes(line) || THREAD_LINE.test(line) || DESTROYED_LINE.test(line)) continue;
    counts[line] = (counts[line] || 0) + 1;
  }
  return counts;
}

// Each promise method of the test module; the worker calls it until a call yields no
// promise. Every method first pauses for a millisecond, so the worker is mostly inside it,
// before its promise is made, when the environment stops.
const PROMISE_METHODS = [
  ['status', 'mod.status()'],
  ['echoString', "mod.echoString('text')"],
  ['repeatString', "mod.repeatString('ab', 3)"],
  ['triple', "mod.triple('t', 1, 2)"],
  ['info', "mod.info('n', true, ['a', 'b'])"],
  ['echoObject', "mod.echoObject('t', { a: [1, { b: null }] })"],
  ['nativeValues', 'mod.nativeValues()'],
  ['promiseCase, settled at once', "mod.promiseCase('sync')"],
  ['promiseCase, settled by a thread', "mod.promiseCase('thread')"],
  ['promiseCase, never settled', "mod.promiseCase('never')"],
  ['resolveLater', 'mod.resolveLater(1)'],
  ['callCallback', 'mod.callCallback({ a: 1 })'],
];
const ROUNDS = 4;

for (const [name, call] of PROMISE_METHODS) {
  test(`terminated inside ${name}: the refused promise is reported and only the worker ends`, () => {
    const child = terminateWorkers(ROUNDS, `
      const mod = load();
      mod.setCallback(() => 1);
      mod.setPause(1000);
      parentPort.postMessage('busy');
      while (${call} instanceof Promise);`);
    assert.equal(child.status, 0, child.stderr);
    assert.equal(child.stdout, `terminated ${ROUNDS}\n`);
    const counts = countOtherLines(child.lines);
    // Each refused promise: its report, and the method's JavaScript error, which cannot be
    // thrown any more. Rarely the environment stops while the arguments are read instead.
    const refusals = counts[PROMISE_REFUSED];
    assert.ok(refusals >= 1, JSON.stringify(counts));
    assert.equal(counts[TRANSLATED], refusals);
    const expected = [PROMISE_REFUSED, TRANSLATED, UNTRANSLATED, SETTLEMENT_REFUSED, ...QUEUE_CLOSED];
    let argumentRefusals = 0;
    for (const [line, count] of Object.entries(counts)) {
      if (ARGUMENT_REFUSED.test(line)) argumentRefusals += count;
      else assert.ok(expected.includes(line), line);
    }
    assert.equal(counts[UNTRANSLATED], refusals + argumentRefusals);
  });
}

test('terminated while loading the module: the refused load is reported and only the worker ends', () => {
  const rounds = 5;
  // The module's constructor sleeps for a millisecond, before the methods are defined.
  const child = terminateWorkers(rounds, `
    parentPort.postMessage('busy');
    for (;;) load();`, { BRIDGE_TEST_CREATE_DELAY_US: '1000' });
  assert.equal(child.status, 0, child.stderr);
  assert.equal(child.stdout, `terminated ${rounds}\n`);
  const counts = countOtherLines(child.lines);
  const refusals = counts[DEFINE_REFUSED];
  assert.ok(refusals >= 1, JSON.stringify(counts));
  assert.deepEqual(counts, { [DEFINE_REFUSED]: refusals, [LOAD_FAILED]: refusals, [UNTRANSLATED]: refusals });
});
