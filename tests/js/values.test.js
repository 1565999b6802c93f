'use strict';
// Values through the bridge and back: numbers, strings, objects, arrays and every native
// value alternative.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadModule, runChild } = require('./support/bridge');

const mod = loadModule();

test('int parameters follow Node-API int32 rules; int results are numbers', () => {
  const CASES = [[5, 5], [-7, -7], [3.7, 3], [-3.7, -3], [2 ** 31, -(2 ** 31)], [2 ** 32 + 5, 5], [NaN, 0],
    [Infinity, 0], [-Infinity, 0], [-0, 0], [2147483647, 2147483647]];
  for (const [input, expected] of CASES) assert.equal(mod.echoInt(input), expected, `echoInt(${input})`);
});

test('strings keep every byte: empty, non-ASCII, NUL inside, long', async () => {
  const CASES = [['', 0], ['abc', 3], ['é', 2], ['€', 3], ['😀', 4], ['a\0b', 3], ['\0', 1], ['x'.repeat(100000), 100000]];
  for (const [text, bytes] of CASES) {
    assert.deepEqual(await mod.echoString(text), { length: bytes, value: text }, JSON.stringify(text.slice(0, 8)));
  }
  assert.equal(mod.countBytes('é', 'a\0b', 1), 6);
});

test('string arrays keep their order; booleans pass both ways', async () => {
  assert.deepEqual(await mod.info('n', true, []), { flag: true, keys: [], name: 'n' });
  assert.deepEqual(await mod.info('n', false, ['b', 'a', 'é', '']), { flag: false, keys: ['b', 'a', 'é', ''], name: 'n' });
});

test('objects read member by member', async (t) => {
  const fn = Object.assign(function named() {}, { p: 1 });
  const CASES = [
    ['undefined members are left out, null kept', { a: 1, b: undefined, c: null }, { a: 1, c: null }],
    ['holes and undefined elements read as null', { list: [1, , undefined, 'x'] }, { list: [1, null, null, 'x'] }],
    ['numbers read as doubles', { i: 5, f: 0.25, n: -0 }, { f: 0.25, i: 5, n: -0 }],
    ['nested values', { b: { d: [{ y: 1, x: [true, false] }], c: 'text' } }, { b: { c: 'text', d: [{ x: [true, false], y: 1 }] } }],
    ['a function member reads as its enumerable properties', { f: fn, g: () => 1 }, { f: { p: 1 }, g: {} }],
    ['empty object and array', { o: {}, a: [] }, { a: [], o: {} }],
    ['keys: non-ASCII, digits, and NUL (written up to it)', { 'é': 1, 2: 2, 10: 3, 'k\0x': 4 },
      { 10: 3, 2: 2, k: 4, 'é': 1 }],
  ];
  for (const [name, input, expected] of CASES) {
    await t.test(name, async () => {
      const result = await mod.echoObject('tag', input);
      assert.deepEqual(result, { object: expected, tag: 'tag' });
    });
  }
});

test('members come back in byte-wise key order', async () => {
  const result = await mod.echoObject('tag', { z: 1, a: 2, M: { y: 1, b: 2 }, 'é': 3, _: 4 });
  assert.deepEqual(Object.keys(result), ['object', 'tag']);
  assert.deepEqual(Object.keys(result.object), ['M', '_', 'a', 'z', 'é']);
  assert.deepEqual(Object.keys(result.object.M), ['b', 'y']);
});

test('every native value alternative is written as its JavaScript value', async () => {
  const values = await mod.nativeValues();
  assert.deepEqual(values, {
    array: [1.5, 'x', null, [], {}],
    bool: true,
    cut: 1,
    double: 0.5,
    float: 0.10000000149011612,
    int16: -32768,
    int32: -2147483648,
    int64: 9007199254740991,
    int8: -1,
    null: null,
    object: { a: { b: 3, y: 2 }, z: 1 },
    string: 'a\0bé',
    uint16: 65535,
    uint32: 4294967295,
    uint8: 255,
  });
  assert.deepEqual(Object.keys(values), ['array', 'bool', 'cut', 'double', 'float', 'int16', 'int32', 'int64', 'int8',
    'null', 'object', 'string', 'uint16', 'uint32', 'uint8']);
  assert.deepEqual(Object.keys(values.object), ['a', 'z']);
});

// Each case changes the built-in prototypes in a child process, then prints the shape of a
// promise's value: its own properties, which must all be plain data properties (writable,
// enumerable, configurable), and whether each object has the usual prototype.
test('values reach JavaScript as own data properties, whatever the prototypes hold', async (t) => {
  const SHAPE = `
    const shape = (value) => {
      if (value === null || typeof value !== 'object') return value;
      const usual = Object.getPrototypeOf(value) === (Array.isArray(value) ? Array.prototype : Object.prototype);
      const members = Object.getOwnPropertyNames(value).filter((key) => !Array.isArray(value) || key !== 'length')
        .map((key) => {
          const d = Object.getOwnPropertyDescriptor(value, key);
          return [key, d.writable && d.enumerable && d.configurable ? shape(d.value) : 'not a plain data property'];
        });
      const result = Array.isArray(value) ? members.map(([, member]) => member) : Object.fromEntries(members);
      return usual ? result : { 'unusual prototype': result };
    };`;
  // A setter on a prototype that throws for the value the bridge writes, and otherwise
  // stores as an assignment would (Node.js itself assigns such properties).
  const setter = (prototype, key, value) => `Object.defineProperty(${prototype}, '${key}', {
    set(v) {
      if (v === ${JSON.stringify(value)}) { ran += 1; throw new Error('setter ran'); }
      Object.defineProperty(this, '${key}', { value: v, writable: true, enumerable: true, configurable: true });
    },
    configurable: true,
  });`;
  const CASES = [
    ['a setter for "status" on Object.prototype', setter('Object.prototype', 'status', 0), 'mod.status()',
      { status: 0 }],
    ['a setter for index 0 on Array.prototype', setter('Array.prototype', '0', 'first'),
      "mod.info('n', true, ['first', 'b'])", { flag: true, keys: ['first', 'b'], name: 'n' }],
    ['an own member named "__proto__"', '',
      `mod.echoObject('t', JSON.parse('{"__proto__": {"polluted": true}, "a": [{"__proto__": null}]}'))`,
      { object: JSON.parse('{"__proto__": {"polluted": true}, "a": [{"__proto__": null}]}'), tag: 't' }],
    ['a frozen Object.prototype', 'Object.freeze(Object.prototype); Object.freeze(Array.prototype);',
      "mod.echoObject('t', { constructor: 1, toString: 'x', valueOf: [0], hasOwnProperty: {} })",
      { object: { constructor: 1, hasOwnProperty: {}, toString: 'x', valueOf: [0] }, tag: 't' }],
    ['a setter for "message" on Object.prototype, on a rejection',
      setter('Object.prototype', 'message', 'rejected by the body'),
      "mod.promiseCase('reject').catch((reason) => reason)",
      { message: 'rejected by the body' }],
  ];
  for (const [name, setup, call, expected] of CASES) {
    await t.test(name, () => {
      const child = runChild(`
        const mod = bridge.loadModule();
        ${SHAPE}
        let ran = 0;
        ${setup}
        ${call}.then((value) => console.log(JSON.stringify({ value: shape(value), ran })));
      `);
      assert.equal(child.status, 0, child.stderr);
      assert.ok(child.stdout.length > 0, 'the promise was not settled');
      const { value, ran } = JSON.parse(child.stdout);
      assert.deepEqual(value, expected);
      assert.equal(ran, 0);
    });
  }
});

test("the test module's integer results are computed wide; one that does not fit an int throws", () => {
  const CASES = [
    [() => mod.countBytes('ab', 'c', 2147483644), 2147483647],
    [() => mod.countBytes('', '', -2147483648), -2147483648],
    [() => mod.countBytes('ab', 'c', 2147483647), 'countBytes: the result does not fit in an int'],
    [() => mod.countBytes('a', '', -2147483648), -2147483647],
    [() => mod.emit(-65536, 65536), 'emit: the result does not fit in an int'],
    [() => mod.emitLater(-65536, 65536, 0), 'emitLater: the result does not fit in an int'],
    [() => mod.emit(-2, 3), -6],
  ];
  for (const [call, expected] of CASES) {
    if (typeof expected === 'number') assert.equal(call(), expected, call.toString());
    else assert.throws(call, { message: expected }, call.toString());
  }
});
