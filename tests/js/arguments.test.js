'use strict';
// Argument count, type and conversion checks: each failing call logs its report, throws
// a JavaScript error and leaves the process running.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadModule, LogCursor, TYPES, runChild } = require('./support/bridge');

const mod = loadModule();
const log = new LogCursor();

const TYPE_CHECK = 'areParamsTypeCompatible(env, args, paramsTuple_, AllNativeParamIndexSequences{})';
const countFailure = (n, m) => ({
  message: `Native method requests ${n} args (${n} total, 0 runtime), but received only ${m} JavaScript args`,
  line: `(MethodContainer.h:N) - Native method requests ${n} args (${n} total, 0 runtime), but received only ${m} ` +
        'JavaScript args (failed assertion: providedArgCount >= requiredNativeArgCount)',
});
const typeFailure = (...types) => {
  const message = `unable to invoke a method which accepts types: ${types.join(', ')}`;
  return { message, line: `(MethodContainer.h:N) - ${message} (failed assertion: ${TYPE_CHECK})` };
};
const statusFailure = (file, status, message) => ({
  message,
  line: `(${file}:N) - napi_status: ${status}, ${message} (failed assertion: false)`,
});
const STRING_LENGTH = statusFailure('NapiConversions.cpp', 'A string was expected',
  '[convertFromNapiValue<std::string>] Unable to get string length from args');
const NOT_OBJECT = {
  message: '[convertFromNapiValue<JSObject>] Value is not an object.',
  line: '(NapiConversions.cpp:N) - [convertFromNapiValue<JSObject>] Value is not an object. ' +
        '(failed assertion: std::holds_alternative<JSObject>(value))',
};
const BIGINT = {
  message: '[nativeJsValueFromNapiValue] BigInt is not supported within JSArray or JSObject.',
  line: '(NapiConversions.cpp:N) - [nativeJsValueFromNapiValue] BigInt is not supported within JSArray or JSObject. ' +
        '(failed assertion: valueType != napi_bigint)',
};
const NESTING = {
  message: '[nativeJsValueFromNapiValue] Arrays and objects nested deeper than 100 levels are not supported.',
  line: '(NapiConversions.cpp:N) - [nativeJsValueFromNapiValue] Arrays and objects nested deeper than 100 levels ' +
        'are not supported. (failed assertion: depth < kMaxNestingDepth)',
};

const tooMany = (fn) => ({
  message: `${fn} More than 100000 array elements and object members in one value are not supported.`,
  line: `(NapiConversions.cpp:N) - ${fn} More than 100000 array elements and object members in one value are not ` +
        'supported. (failed assertion: count <= budget.remaining)',
});
const TOO_MANY_ELEMENTS = tooMany('[convertFromNapiValueToVector]');
const TOO_MANY_MEMBERS = tooMany('[nativeJsValueFromNapiValue]');

// `levels` objects, each holding the next twice: read as a tree of 2^levels paths.
function shared(levels) {
  let value = { leaf: 1 };
  for (let i = 0; i < levels; ++i) value = { a: value, b: value };
  return value;
}

function nested(depth) {
  let value = 1;
  for (let i = 0; i < depth; ++i) value = i % 2 ? { v: value } : [value];
  return value;
}
const cyclic = { name: 'loop' };
cyclic.self = cyclic;

const FAILING_CALLS = [
  ['too few arguments', () => mod.countBytes('a', 'b'), countFailure(3, 2)],
  ['no arguments', () => mod.countBytes(), countFailure(3, 0)],
  ['number for a string', () => mod.echoString(42), typeFailure(TYPES.string)],
  ['BigInt for a string', () => mod.echoString(1n), typeFailure(TYPES.string)],
  ['string for an int', () => mod.echoInt('5'), typeFailure(TYPES.int)],
  ['string at the third of three', () => mod.triple('a', 1, 'b'), typeFailure(TYPES.string, TYPES.int, TYPES.int)],
  ['number for a bool', () => mod.info('a', 1, []), typeFailure(TYPES.string, TYPES.bool, TYPES.stringVector)],
  ['object for a string array', () => mod.info('a', true, {}),
    typeFailure(TYPES.string, TYPES.bool, TYPES.stringVector)],
  ['function for an object', () => mod.echoObject('t', () => 1), typeFailure(TYPES.string, TYPES.object)],
  ['object for a callback', () => mod.setCallback({}), typeFailure(TYPES.callback)],
  ['null for a string', () => mod.echoString(null), STRING_LENGTH],
  ['undefined for a string', () => mod.echoString(undefined), STRING_LENGTH],
  ['null for an int', () => mod.echoInt(null), statusFailure('NapiConversions.cpp', 'A number was expected',
    '[convertFromNapiValue] Unable to convert from napi value to int32_t')],
  ['null for a bool', () => mod.info('a', null, []), statusFailure('NapiConversions.cpp', 'A boolean was expected',
    '[convertFromNapiValue] Unable to convert from napi value to bool')],
  ['null for a string array', () => mod.info('a', true, null), statusFailure('NapiConversions.cpp',
    'An array was expected', '[convertFromNapiValueToVector] Unable to get napi array length.')],
  ['number in a string array', () => mod.info('a', true, ['x', 1]), STRING_LENGTH],
  ['hole in a string array', () => mod.info('a', true, ['x', , 'y']), STRING_LENGTH],
  ['null for an object', () => mod.echoObject('t', null), NOT_OBJECT],
  ['undefined for an object', () => mod.echoObject('t', undefined), NOT_OBJECT],
  ['array for an object', () => mod.echoObject('t', [1, 2]), NOT_OBJECT],
  ['BigInt member', () => mod.echoObject('t', { a: 1, b: 2n }), BIGINT],
  ['BigInt array element', () => mod.echoObject('t', { list: [1, [2n]] }), BIGINT],
  ['cyclic object', () => mod.echoObject('t', cyclic), NESTING],
  ['101 levels of nesting', () => mod.echoObject('t', { v: nested(100) }), NESTING],
  ['null for a callback', () => mod.setCallback(null), statusFailure('Callback.cpp', 'Invalid argument',
    '[Callback::ctor] napi_create_threadsafe_function failed')],
  ['undefined for a callback', () => mod.setCallback(undefined), statusFailure('Callback.cpp', 'Invalid argument',
    '[Callback::ctor] napi_create_threadsafe_function failed')],
];

for (const [name, call, expected] of FAILING_CALLS) {
  test(`${name}: logs its report and throws`, () => {
    log.take();
    assert.throws(call, (error) => {
      assert.ok(error instanceof Error);
      assert.equal(error.message, expected.message);
      return true;
    });
    assert.deepEqual(log.take(), [`ERROR\t${expected.line}`]);
  });
}

// Values whose reading would be unbounded: each call fails within a second, before most of
// the value is read. Each runs in a child process, which is stopped after 20 seconds.
const UNBOUNDED_CALLS = [
  ['a sparse array of 2^32 - 1 elements', "mod.echoObject('t', { a: new Array(2 ** 32 - 1) })", TOO_MANY_ELEMENTS],
  ['a sparse string array', "mod.info('a', true, new Array(2 ** 32 - 1))", TOO_MANY_ELEMENTS],
  ['a sparse array at the end of a nested value', "mod.echoObject('t', { a: [[1, 2], { b: new Array(2 ** 31) }] })",
    TOO_MANY_ELEMENTS],
  ['27 objects, each holding the next twice', "mod.echoObject('t', shared(26))", TOO_MANY_MEMBERS],
  ['100000 elements and a member', "mod.echoObject('t', { a: new Array(100000).fill(0) })", TOO_MANY_ELEMENTS],
  ['100001 members', "mod.echoObject('t', Object.fromEntries(Array.from({ length: 100001 }, (_, i) => ['k' + i, i])))",
    TOO_MANY_MEMBERS],
  ['100001 strings', "mod.info('a', true, new Array(100001).fill('s'))", TOO_MANY_ELEMENTS],
];

for (const [name, call, expected] of UNBOUNDED_CALLS) {
  test(`${name}: refused within a second`, () => {
    const child = runChild(`
      const mod = bridge.loadModule();
      ${shared.toString()}
      const start = process.hrtime.bigint();
      try {
        ${call};
      } catch (error) {
        console.log(JSON.stringify({ message: error.message, fast: process.hrtime.bigint() - start < 1000000000n }));
      }`, { timeout: 20000 });
    assert.equal(child.status, 0, child.stderr);
    assert.deepEqual(JSON.parse(child.stdout), { message: expected.message, fast: true });
    assert.deepEqual(child.lines.filter((line) => line.startsWith('ERROR\t(')), [`ERROR\t${expected.line}`]);
  });
}

test('100000 elements and members in all are read', async () => {
  const CASES = [
    { a: new Array(99999).fill(1) },
    Object.fromEntries(Array.from({ length: 100000 }, (_, i) => [`k${i}`, i % 2 ? null : [] ])),
    shared(15),
  ];
  for (const value of CASES) assert.deepEqual((await mod.echoObject('t', value)).object, value);
  assert.deepEqual(await mod.info('a', true, new Array(100000).fill('s')),
    { flag: true, keys: new Array(100000).fill('s'), name: 'a' });
});

test('32 MiB of strings and member names in all are read; a byte more is refused', async () => {
  const tooMuchText = (fn) => {
    const message = `${fn} More than 33554432 bytes of strings and member names in one value are not supported.`;
    return { message, line: `ERROR\t(NapiConversions.cpp:N) - ${message} (failed assertion: length <= budget.bytes)` };
  };
  const strings = new Array(32).fill('s'.repeat(2 ** 20));
  const text = 'x'.repeat(2 ** 25 - 2);
  const READ = [
    ['32 strings of 1 MiB', () => mod.info('a', true, strings), { flag: true, keys: strings, name: 'a' }],
    ['a member name of 2 bytes and its text', () => mod.echoObject('t', { ab: text }), { object: { ab: text }, tag: 't' }],
  ];
  for (const [name, call, result] of READ) assert.deepEqual(await call(), result, name);
  const REFUSED = [
    ['and one more string of 1 byte', () => mod.info('a', true, [...strings, 'x']),
      tooMuchText('[convertFromNapiValueToVector]')],
    ['a member name of 3 bytes and the same text', () => mod.echoObject('t', { abc: text }),
      tooMuchText('[nativeJsValueFromNapiValue]')],
  ];
  for (const [name, call, expected] of REFUSED) {
    log.take();
    assert.throws(call, { message: expected.message }, name);
    assert.deepEqual(log.take(), [expected.line], name);
  }
});

test('100 levels of nesting are read', async () => {
  const result = await mod.echoObject('t', { v: nested(99) });
  assert.deepEqual(result.object, { v: nested(99) });
});

test('a throwing getter: its exception reaches the caller and the report is logged', () => {
  log.take();
  const object = { a: 1, get b() { throw new Error('getter failed'); } };
  assert.throws(() => mod.echoObject('t', object), { message: 'getter failed' });
  assert.deepEqual(log.take(), [
    'ERROR\t(NapiConversions.cpp:N) - napi_status: Unknown failure, [nativeJsValueFromNapiValue] Unable to get ' +
      'property from property names array from args. (failed assertion: false)',
    "DEBUG\tTurbo Module native method threw an exception that couldn't be translated to a JS error. This could be " +
      'because because there was already a pending exception.',
  ]);
});

test('arguments beyond the parameters are ignored; accepted values are used', async () => {
  log.take();
  assert.equal(mod.countBytes('ab', 'c', 4, 'extra', {}), 7);
  assert.equal(mod.version(1, 2, 3), 7);
  assert.equal(mod.echoInt(3.5), 3);
  assert.deepEqual(await mod.echoObject('t', { n: 1 }, 'extra'), { object: { n: 1 }, tag: 't' });
  assert.deepEqual(log.take(), []);
});

test('a second call sees only its own arguments', async () => {
  assert.deepEqual(await mod.info('first', true, ['a', 'b']), { flag: true, keys: ['a', 'b'], name: 'first' });
  assert.deepEqual(await mod.info('second', false, []), { flag: false, keys: [], name: 'second' });
});

test('native exceptions become JavaScript errors', async (t) => {
  const TRANSLATED = 'ERROR\tTurbo Module native method threw an exception. Throwing JS error.';
  const UNTRANSLATED = "DEBUG\tTurbo Module native method threw an exception that couldn't be translated to a JS " +
    'error. This could be because because there was already a pending exception.';
  await t.test('a std::exception of the method', () => {
    log.take();
    assert.throws(() => mod.throwing('native failure text'), { message: 'native failure text' });
    assert.deepEqual(log.take(), [TRANSLATED]);
  });
  await t.test('with a JavaScript exception already pending, that one stays', () => {
    log.take();
    assert.throws(() => mod.pendingAndThrow('pending first'), { message: 'pending first' });
    assert.deepEqual(log.take(), [TRANSLATED, UNTRANSLATED]);
  });
  await t.test('a method that leaves an exception pending: its promise body never runs', () => {
    log.take();
    assert.throws(() => mod.leavePending('left pending'), { message: 'left pending' });
    assert.equal(mod.bodyRuns(), 0);
    assert.deepEqual(log.take(), []);
  });
});

test('after every failure the module still serves calls', () => {
  assert.equal(mod.countBytes('a', 'b', 1), 3);
});
