'use strict';
// Loading through the host stand-in, registration of the methods, one module per
// environment.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const { loadModule, hostPath, LogCursor, runChild } = require('./support/bridge');

const log = new LogCursor();
const mod = loadModule();
const loadLines = log.take();

const METHODS = [
  'bodyRuns', 'callCallback', 'clearCallback', 'countBytes', 'dup', 'echoInt', 'echoObject', 'echoString', 'emit',
  'emitLater', 'info', 'instanceId', 'leavePending', 'mismatch', 'nativeValues', 'pendingAndThrow', 'promiseCase',
  'repeatString', 'resolveLater', 'setCallback', 'setLogLevel', 'setPause', 'status', 'throwing', 'triple', 'version',
];

test('loading calls the entry once and registers the module in this environment', () => {
  assert.equal(loadLines.length, 4);
  assert.deepEqual(loadLines.slice(0, 3), [
    'INFO\tRozaZezu entry function called for BridgeTestModule',
    "ERROR\tThe 'MethodArgumentCount' passed to 'addMethod' for 'mismatch' does not match its signature.",
    'INFO\tRegistered BridgeTestModule',
  ]);
  assert.match(loadLines[3], /^INFO\tJS Thread Id: \d+$/);
});

test('every method is an own, non-enumerable, non-writable, non-configurable function', () => {
  assert.deepEqual(Object.getOwnPropertyNames(mod).sort(), METHODS);
  assert.deepEqual(Object.keys(mod), []);
  for (const name of METHODS) {
    const descriptor = Object.getOwnPropertyDescriptor(mod, name);
    assert.equal(typeof descriptor.value, 'function', name);
    assert.equal(descriptor.writable, false, name);
    assert.equal(descriptor.enumerable, false, name);
    assert.equal(descriptor.configurable, false, name);
  }
});

test('a second registration under a name replaces the first; a miscounted one still works', () => {
  assert.equal(mod.dup(), 2);
  assert.equal(mod.mismatch(), 7);
  assert.equal(mod.mismatch('a', 'b', 'c'), 7);
});

test('a worker gets its own module, deleted when the worker ends', async () => {
  const workerLog = new LogCursor();
  const worker = new Worker(
    `const { parentPort } = require('node:worker_threads');
     const m = { exports: {} };
     process.dlopen(m, ${JSON.stringify(hostPath())});
     parentPort.postMessage({ id: m.exports.instanceId(), version: m.exports.version() });`,
    { eval: true });
  const [message] = await Promise.all([
    new Promise((resolve) => worker.once('message', resolve)),
    new Promise((resolve) => worker.once('exit', resolve)),
  ]);
  assert.notEqual(message.id, mod.instanceId());
  assert.equal(message.version, 7);
  const lines = workerLog.take();
  // The entry is not called again: the runtime registers the module for the new environment.
  assert.deepEqual(lines.slice(0, 2), [
    "ERROR\tThe 'MethodArgumentCount' passed to 'addMethod' for 'mismatch' does not match its signature.",
    'INFO\tRegistered BridgeTestModule',
  ]);
  assert.match(lines[2], /^INFO\tJS Thread Id: \d+$/);
  assert.notEqual(lines[2], loadLines[3]);
  assert.deepEqual(lines.slice(3), [`INFO\tBridgeTestModule: destroyed instance ${message.id}`]);
  // The main environment's module is untouched.
  assert.equal(mod.version(), 7);
});

test('a module that cannot be created fails the load with a JavaScript error', () => {
  const child = runChild(`
    try {
      bridge.loadModule();
    } catch (error) {
      console.log('load failed: ' + error.message);
    }
    console.log('still running');
  `, { env: { BRIDGE_TEST_REFUSE: '1' } });
  assert.equal(child.status, 0, child.stderr);
  assert.equal(child.stdout, 'load failed: refused by BRIDGE_TEST_REFUSE\nstill running\n');
  assert.deepEqual(child.lines, [
    'INFO\tRozaZezu entry function called for BridgeTestModule',
    'ERROR\t[registerVantorTurboModule] Unable to register the module: refused by BRIDGE_TEST_REFUSE',
  ]);
});
