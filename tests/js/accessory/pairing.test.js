'use strict';
// Pairing by answering the accessory's pairing request, answers that are refused or are not
// answers at all, and unpairing.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { moduleSession, basicsJson, REMOTE, SERVICE_FAILURES } = require('./support');

const { sim, log, mod, initialized } = moduleSession();

const M = '[QuorClientTurboModule]';
const CALLBACK = '[AccessoryControlClientCallback]';
const ACCESSORIES = {
  'gp-0002': basicsJson('GAME_CONTROLLER', 'gp-0002', 'Player 1 Pad', 'BLUETOOTH'),
  'hs-0003-a-very-long-identity-string':
    basicsJson('AUDIO_VIDEO', 'hs-0003-a-very-long-identity-string', 'Casque "Émile" Pro', 'BLUETOOTH'),
  'ph-0005': basicsJson('PHONE', 'ph-0005', 'Pocket Phone', 'BLUETOOTH'),
  'toy-0006': basicsJson('TOY', 'toy-0006', 'Bear; Toy:1', 'BLUETOOTH'),
  'rc-0001': REMOTE,
};
const pairState = (identity, state) =>
  `{"basics":${ACCESSORIES[identity]},"dispatch":"accessory.event.PAIR_STATE_CHANGED","state":${state}}`;
const request = (identity, message) =>
  `{"basics":${ACCESSORIES[identity]},"dispatch":"accessory.event.PAIRING_REQUEST_RECEIVED","message":${message}}`;
const texts = (events) => events.map((event) => JSON.stringify(event));

// pairAccessory, then the pairing state and the request as events.
async function requestPairing(events, identity, message) {
  assert.deepEqual(await mod.pairAccessory(identity), { status: 0 });
  assert.deepEqual(texts(await events.waitFor(2)), [pairState(identity, 3), request(identity, message)]);
}

test('an accessory is paired by answering its request; a wrong answer aborts the pairing', async () => {
  const CASES = [
    // identity, request message, answer, logged answer, final state
    ['gp-0002', '{"keydata":"482913","variant":"COMPARE"}', { variant: 'COMPARE', keydata: 'YES' },
      '{"keydata":"XXX","variant":"COMPARE"}', 1],
    ['gp-0002', '{"keydata":"482913","variant":"COMPARE"}', { variant: 'COMPARE', keydata: 'yes' },
      '{"keydata":"XXX","variant":"COMPARE"}', 5],
    ['gp-0002', '{"keydata":"482913","variant":"COMPARE"}', { variant: 'CONSENT', keydata: 'YES' },
      '{"keydata":"XXX","variant":"CONSENT"}', 5],
    ['hs-0003-a-very-long-identity-string', '{"keydata":"1234","variant":"DISPLAY"}',
      { variant: 'DISPLAY', keydata: '1234', more: [1] }, '{"keydata":"XXXX","more":[1.000000],"variant":"DISPLAY"}', 1],
    ['hs-0003-a-very-long-identity-string', '{"keydata":"1234","variant":"DISPLAY"}',
      { variant: 'DISPLAY', keydata: '4321' }, '{"keydata":"XXXX","variant":"DISPLAY"}', 5],
    ['ph-0005', '{"variant":"INPUT"}', { variant: 'INPUT', keydata: '246810' },
      '{"keydata":"XXXXXX","variant":"INPUT"}', 1],
    ['toy-0006', '{"variant":"CONSENT"}', { variant: 'CONSENT', keydata: 'YES, pair' },
      '{"keydata":"XXXXXXXXX","variant":"CONSENT"}', 1],
    ['toy-0006', '{"variant":"CONSENT"}', { variant: 'CONSENT', keydata: 'NO' }, '{"keydata":"XX","variant":"CONSENT"}', 5],
    // The line keeps 511 bytes of its message; the service refuses a key this long.
    ['ph-0005', '{"variant":"INPUT"}', { variant: 'INPUT', keydata: '1'.repeat(100000) },
      `{"keydata":"${'X'.repeat(511 - 'sendAccessoryPairingResponse to accessory=ph-0005 response={"keydata":"'.length)}`,
      5],
  ];
  for (const [identity, message, answer, logged, final] of CASES) {
    const events = initialized();
    await requestPairing(events, identity, message);
    const { category, name, protocol } = JSON.parse(ACCESSORIES[identity]);
    assert.deepEqual(log.of('AccessoryControlClientCallback').filter((line) => line.includes('PairingRequest')), [
      `DEBUG\t${CALLBACK}onAccessoryPairingRequest: [Identity=${identity}, Name=${name}, Category=${category}, ` +
        `Protocol=${protocol}]`,
      `DEBUG\t${CALLBACK}onAccessoryPairingRequest: PairingRequest=${message}`,
    ]);
    assert.deepEqual(await mod.sendAccessoryPairingResponse(identity, { message: answer }), { status: 0 });
    assert.deepEqual(texts(await events.waitFor(1)), [pairState(identity, final)], `${identity} ${answer.keydata}`);
    // The key is not shown at info level.
    assert.deepEqual(log.of('QuorClientTurboModule'), [
      `INFO\t${M}sendAccessoryPairingResponse to accessory=${identity} response=${logged}`,
      `INFO\t${M}sendAccessoryPairingResponse to accessory=${identity} status=0`,
    ]);
    const listed = (await mod.getAccessoryList('accessory.listtype.PAIRED')).response.map((a) => a.identity);
    assert.equal(listed.includes(identity), final === 1, identity);
  }
});

test('what is not an answer makes the call throw; the request stays answerable', async () => {
  const events = initialized();
  await requestPairing(events, 'gp-0002', '{"keydata":"482913","variant":"COMPARE"}');
  const notString = (kind) => `[json.exception.type_error.302] type must be string, but is ${kind}`;
  const notObject = (kind) => `[json.exception.type_error.305] cannot use operator[] with a string argument with ${kind}`;
  const CASES = [
    [{}, notString('null')],
    [{ message: null }, notString('null')],
    [{ message: '{"variant":"COMPARE","keydata":"YES"}' }, notObject('string')],
    [{ message: 42 }, notObject('number')],
    [{ message: [{ variant: 'COMPARE' }] }, notObject('array')],
    [{ message: { variant: 'INPUT' } }, notString('null')],
    [{ message: { keydata: 'YES' } }, notString('null')],
    [{ message: { variant: 5, keydata: 'YES' } }, notString('number')],
    [{ message: { variant: 'COMPARE', keydata: NaN } }, notString('null')],
  ];
  for (const [response, message] of CASES) {
    assert.throws(() => mod.sendAccessoryPairingResponse('gp-0002', response), { message }, JSON.stringify(response));
  }
  assert.deepEqual(sim.pendingPairingRequests(), ['gp-0002']);
  // An unknown variant is not supported; the request stays too.
  assert.deepEqual(await mod.sendAccessoryPairingResponse('gp-0002', { message: { variant: 'UNKNOWN', keydata: 'YES' } }),
    { status: 10 });
  assert.deepEqual(await mod.sendAccessoryPairingResponse('gp-0002', { message: { variant: 'COMPARE', keydata: 'YES' } }),
    { status: 0 });
  assert.deepEqual(texts(await events.waitFor(1)), [pairState('gp-0002', 1)]);
  // Answered once: a second answer finds no request.
  assert.deepEqual(await mod.sendAccessoryPairingResponse('gp-0002', { message: { variant: 'COMPARE', keydata: 'YES' } }),
    { status: 9 });
  assert.deepEqual(await mod.sendAccessoryPairingResponse('ph-0005', { message: { variant: 'INPUT', keydata: '1' } }),
    { status: 9 });
});

test('pairAccessory of accessories the service refuses resolves with its status', async () => {
  const events = initialized();
  const CASES = [['no-such-accessory', 9], ['GP-0002', 9], ['rc-0001', 1]];  // rc-0001 is paired already
  for (const [identity, status] of CASES) {
    assert.deepEqual(await mod.pairAccessory(identity), { status }, identity);
    assert.equal(log.of('QuorClientTurboModule').at(-1), `INFO\t${M}pairAccessory accessory=${identity} status=${status}`);
  }
  for (const [error, status] of SERVICE_FAILURES) {
    sim.failNext({ method: 'IBluetoothPairingController.start', error });
    assert.deepEqual(await mod.pairAccessory('gp-0002'), { status }, error);
  }
  assert.deepEqual(events.take(), []);
});

test('unpairing disconnects a connected accessory first; refusals are statuses', async () => {
  const events = initialized();
  assert.deepEqual(await mod.unpairAccessory('rc-0001'), { status: 0 });
  const connect = (state) => `{"basics":${REMOTE},"dispatch":"accessory.event.CONNECT_STATE_CHANGED","state":${state}}`;
  assert.deepEqual(texts(await events.waitFor(4)),
    [connect(4), connect(2), pairState('rc-0001', 4), pairState('rc-0001', 2)]);
  assert.deepEqual(log.of('QuorClientTurboModule'), [
    `INFO\t${M}unpairAccessory accessory=rc-0001`,
    `INFO\t${M}unpairAccessory accessory=rc-0001 status=0`,
  ]);
  const CASES = [['rc-0001', 1], ['gp-0002', 1], ['no-such-accessory', 9]];  // not paired, unknown
  for (const [identity, status] of CASES) {
    assert.deepEqual(await mod.unpairAccessory(identity), { status }, identity);
  }
  for (const [error, status] of SERVICE_FAILURES) {
    sim.failNext({ method: 'IBluetoothPairingController.unpair', error });
    assert.deepEqual(await mod.unpairAccessory('kb-0004'), { status }, error);
  }
});
