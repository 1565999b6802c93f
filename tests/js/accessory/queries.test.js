'use strict';
// The three queries: accessory lists, accessory information with its extras, configuration.
// A successful query resolves with {"response": ..., "status": 0}; a failing one with the
// status alone.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { moduleSession, basicsJson, REMOTE, SERVICE_FAILURES: FAILURES } = require('./support');

const { sim, log, mod, initialized } = moduleSession();

const M = '[QuorClientTurboModule]';
const KEYBOARD = basicsJson('PERIPHERAL', 'kb-0004', 'USB Keyboard', 'USB');
const STICK = basicsJson('GAME_CONTROLLER', 'usb-gc-0008', 'Arcade Stick', 'USB');

// The module's info lines since the last take.
const moduleInfoLines = () => log.tagged().filter((line) => line.startsWith(`INFO\t${M}`));

test('getAccessoryList answers the accessories of each list in the service order', async () => {
  initialized();
  const CASES = [
    ['accessory.listtype.PAIRED', [REMOTE, KEYBOARD, STICK]],
    ['accessory.listtype.CONNECTED', [REMOTE, KEYBOARD]],
    ['accessory.listtype.DISCOVERED', []],
    ['accessory.listtype.paired', []],
    ['accessory.listtype.PAIRED ', []],
    ['accessory.dfumode.MANUAL', []],
    ['', []],
  ];
  for (const [listType, accessories] of CASES) {
    const result = await mod.getAccessoryList(listType);
    assert.equal(JSON.stringify(result), `{"response":[${accessories.join(',')}],"status":0}`, listType);
    assert.deepEqual(moduleInfoLines(), [
      `INFO\t${M}getAccessoryList listType=${listType}`,
      `INFO\t${M}getAccessoryList status=0`,
      `INFO\t${M}getAccessoryList num accesories=${accessories.length}`,
    ], listType);
  }
});

test('an accessory the client could read only in part is left out of the list', async () => {
  initialized();
  sim.failNext({ method: 'IAccessory.getCategory', identity: 'kb-0004', error: 'Fail' });
  assert.equal(JSON.stringify(await mod.getAccessoryList('accessory.listtype.PAIRED')),
    `{"response":[${REMOTE},${STICK}],"status":0}`);
  assert.deepEqual(log.of('QuorClientTurboModule').filter((line) => line.startsWith('ERROR')),
    [`ERROR\t${M}parseAccessoryBasicInfo: parseAccessoryBasicInfo category invalid`]);
});

test('an identity and a name that hold NUL arrive whole; the list entry addresses the accessory', async () => {
  initialized();
  sim.putAccessory({ identity: 'nul\0id-0009', name: 'Na\0me', protocol: 'BLUETOOTH', category: 'REMOTE_CONTROLLER',
    associated: true, connected: true });
  const basics = { category: 'accessory.category.REMOTE_CONTROLLER', identity: 'nul\0id-0009', name: 'Na\0me',
    protocol: 'accessory.protocol.BLUETOOTH' };
  const { response: listed } = await mod.getAccessoryList('accessory.listtype.PAIRED');
  assert.deepEqual(listed.at(-1), basics);
  const { identity } = listed.at(-1);
  assert.deepEqual(await mod.getAccessoryInfo(identity, false, []), { response: { basics }, status: 0 });
  assert.deepEqual(await mod.disconnectAccessory(identity), { status: 0 });
});

test('getAccessoryList resolves with the status of a failing service and no response', async () => {
  initialized();
  for (const [error, status] of FAILURES) {
    sim.failNext({ method: 'IConnectivityController.getConnectedAccessories', error });
    assert.deepEqual(await mod.getAccessoryList('accessory.listtype.CONNECTED'), { status }, error);
    assert.deepEqual(moduleInfoLines(), [
      `INFO\t${M}getAccessoryList listType=accessory.listtype.CONNECTED`,
      `INFO\t${M}getAccessoryList status=${status}`,
    ], error);
  }
});

test('getAccessoryInfo answers the basics and, when asked, the extras', async () => {
  initialized();
  const ALL_EXTRAS = '{"address":"0A:1B:2C:3D:4E:5F","availableVersion":"1.3.0","batteryLevel":87,' +
    '"capabilities":["accessory.capability.IR_BLAST","accessory.capability.POINTING"],"connectionState":1,' +
    '"pairingState":true,"productId":1,"serial":"RC0001SN9876","timestampConnected":1700000500,' +
    '"timestampDisconnected":1699990000,"timestampPaired":1700000000,"vendorId":4660,"version":"1.2.3"}';
  const CASES = [
    [true, [], `{"basics":${REMOTE},"extras":${ALL_EXTRAS}}`, 'Yes with 0 keys'],
    [false, ['serial'], `{"basics":${REMOTE}}`, 'No with 1 keys'],
    [true, ['batteryLevel', 'no such field'], `{"basics":${REMOTE},"extras":{"batteryLevel":87}}`, 'Yes with 2 keys'],
    [true, ['no such field'], `{"basics":${REMOTE},"extras":{}}`, 'Yes with 1 keys'],
  ];
  for (const [needExtraInfo, keys, response, request] of CASES) {
    const result = await mod.getAccessoryInfo('rc-0001', needExtraInfo, keys);
    assert.equal(JSON.stringify(result), `{"response":${response},"status":0}`, request);
    assert.deepEqual(moduleInfoLines(), [
      `INFO\t${M}getAccessoryInfo accessory=rc-0001 needExtraInfo=${request}`,
      `INFO\t${M}getAccessoryInfo status=0`,
    ]);
  }
});

test('numbers of the information reach JavaScript as the numbers they are', async () => {
  initialized();
  // Seconds beyond 2^31 and 2^32, and a negative vendor id.
  sim.putAccessory({ identity: 'rc-0001', lastConnected: { seconds: 4102444800, nanoseconds: 5 },
    lastDisconnected: { seconds: 2147483648, nanoseconds: 0 }, lastAssociation: { seconds: 0, nanoseconds: 0 },
    vendorId: -1, batteryLevel: -3 });
  const { response } = await mod.getAccessoryInfo('rc-0001', true,
    ['timestampConnected', 'timestampDisconnected', 'timestampPaired', 'vendorId', 'batteryLevel']);
  assert.equal(JSON.stringify(response.extras), '{"batteryLevel":-3,"timestampConnected":4102444800,' +
    '"timestampDisconnected":2147483648,"timestampPaired":0,"vendorId":-1}');
});

test('getAccessoryInfo of an unknown or failing accessory resolves with the status alone', async () => {
  initialized();
  assert.deepEqual(await mod.getAccessoryInfo('no-such-accessory', true, []), { status: 9 });
  assert.deepEqual(await mod.getAccessoryInfo('RC-0001', false, []), { status: 9 });
  for (const [error, status] of FAILURES) {
    sim.failNext({ method: 'IConnectivityController.getAccessoryByIdentity', error });
    assert.deepEqual(await mod.getAccessoryInfo('rc-0001', true, []), { status }, error);
  }
});

test('getAccessoryConfiguration answers the icon of the accessories that have one', async () => {
  initialized();
  const CASES = [
    ['rc-0001', '{"response":{"orvia":{"icon":2}},"status":0}'],
    ['kb-0004', '{"status":9}'],  // a configuration without an icon
    ['hs-0003-a-very-long-identity-string', '{"status":1}'],  // no configuration at all
    ['no-such-accessory', '{"status":9}'],
  ];
  for (const [identity, result] of CASES) {
    assert.equal(JSON.stringify(await mod.getAccessoryConfiguration(identity)), result, identity);
    assert.deepEqual(moduleInfoLines(), [
      `INFO\t${M}getAccessoryConfiguration accessory=${identity}`,
      `INFO\t${M}getAccessoryConfiguration status=${JSON.parse(result).status}`,
    ]);
  }
  sim.putAccessory({ identity: 'rc-0001', icon: { orvia: true, mic: true, orviaMic: true } });
  assert.equal(JSON.stringify(await mod.getAccessoryConfiguration('rc-0001')),
    '{"response":{"orvia":{"icon":1}},"status":0}');
  for (const [error, status] of FAILURES) {
    sim.failNext({ method: 'IAccessory3.getConfiguration', identity: 'rc-0001', error });
    assert.deepEqual(await mod.getAccessoryConfiguration('rc-0001'), { status }, error);
  }
});
