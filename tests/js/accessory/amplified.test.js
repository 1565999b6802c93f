'use strict';
// Arguments that are small in JavaScript but large once copied: one string held by many array
// elements or object members. The conversion refuses them by the bytes it would copy; the call
// throws within a second of processor time (which a loaded machine does not stretch as it does
// the wall clock) and the process's peak memory grows by little. Each case runs in a
// child process, which is stopped after 60 seconds.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { runChild } = require('./support');

const MB = 1024 * 1024;

const tooMuchText = (fn) => ({
  message: `${fn} More than 33554432 bytes of strings and member names in one value are not supported.`,
  line: `ERROR\t(NapiConversions.cpp:N) - ${fn} More than 33554432 bytes of strings and member names in one value ` +
    'are not supported. (failed assertion: length <= budget.bytes)',
});
const IN_ARRAY = tooMuchText('[convertFromNapiValueToVector]');
const IN_OBJECT = tooMuchText('[nativeJsValueFromNapiValue]');

// `count` members "m0", "m1", ... all holding `text`.
const members = (count, text) => `Object.fromEntries(Array.from({ length: ${count} }, (_, i) => ['m' + i, ${text}]))`;

// [name, the value, the call that passes it as `value`, the error]
const CASES = [
  ['getAccessoryInfo: 100,000 keys, one 4 KB string', "new Array(100000).fill('k'.repeat(4096))",
    "mod.getAccessoryInfo('rc-0001', true, value)", IN_ARRAY],
  ['getAccessoryInfo: 100,000 keys, one 10 KB string', "new Array(100000).fill('k'.repeat(10240))",
    "mod.getAccessoryInfo('rc-0001', true, value)", IN_ARRAY],
  ['getAccessoryInfo: 100,000 keys, one 100 KB string', "new Array(100000).fill('k'.repeat(102400))",
    "mod.getAccessoryInfo('rc-0001', true, value)", IN_ARRAY],
  ['sendAccessoryPairingResponse: 99,998 members, one 1 KB string', members(99998, "'v'.repeat(1024)"),
    "mod.sendAccessoryPairingResponse('rc-0001', { message: value })", IN_OBJECT],
  ['sendAccessoryPairingResponse: 99,998 members, one 10 KB string', members(99998, "'v'.repeat(10240)"),
    "mod.sendAccessoryPairingResponse('rc-0001', { message: value })", IN_OBJECT],
  ['sendAccessoryPairingResponse: 99,998 members, one 100 KB string', members(99998, "'v'.repeat(102400)"),
    "mod.sendAccessoryPairingResponse('rc-0001', { message: value })", IN_OBJECT],
];

// The peak resident memory of this process, in bytes.
function peakMemory() {
  return Number(/VmHWM:\s+(\d+) kB/.exec(require('node:fs').readFileSync('/proc/self/status', 'utf8'))[1]) * 1024;
}

for (const [name, value, call, expected] of CASES) {
  test(`${name}: refused within a second, with bounded memory`, () => {
    const child = runChild(`
      const mod = bridge.loadModule();
      const peakMemory = ${peakMemory.toString()};
      const value = ${value};
      const before = peakMemory();
      const start = process.cpuUsage();
      try {
        ${call};
      } catch (error) {
        const used = process.cpuUsage(start);
        const fast = used.user + used.system < 1000000;
        console.log(JSON.stringify({ message: error.message, fast, grown: peakMemory() - before }));
      }`, { timeout: 60000 });
    assert.equal(child.status, 0, child.stderr);
    const { message, fast, grown } = JSON.parse(child.stdout);
    assert.deepEqual({ message, fast }, { message: expected.message, fast: true });
    // The bound's 32 MB of copies with their bookkeeping and the property names Node-API
    // lists, far from the gigabytes an unbounded copy takes.
    assert.ok(grown < 128 * MB, `peak memory grew by ${grown} bytes`);
    assert.deepEqual(child.lines.filter((line) => line.startsWith('ERROR\t(')), [expected.line]);
  });
}
