'use strict';
// Discovery, local visibility, autopair and firmware updates: the statuses of their methods,
// the events their flows cause (members in key order) and the module's lines naming states.
// The service runs on its test clock: the tests move time.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  moduleSession, settle, REMOTE, PAD, TOY, SERVICE_FAILURES, stateOnly, withBasics, withState, texts,
} = require('./support');

const { sim, log, mod, initialized } = moduleSession();

const BLUETOOTH = 'accessory.protocol.BLUETOOTH';
const CALLBACK = '[AccessoryControlClientCallback]';

test('discovery reports its states and what it finds; cancel stops it', async () => {
  const events = initialized();
  assert.deepEqual(await mod.startAccessoryDiscovery(BLUETOOTH, 'accessory.category.GAME_CONTROLLER', 10), { status: 0 });
  assert.deepEqual(texts(await events.waitFor(2)),
    [stateOnly('DISCOVERY_STATE_CHANGED', 1), withBasics('ACCESSORY_DISCOVERED', PAD)]);
  assert.deepEqual(log.of('AccessoryControlClientCallback'), [
    `DEBUG\t${CALLBACK}onAccessoryDiscoveryStateChange: AccessoryDiscoveryState=AccessoryDiscoveryState::STARTED ` +
      'state:1',
    `DEBUG\t${CALLBACK}onAccessoryDiscovery: [Identity=gp-0002, Name=Player 1 Pad, ` +
      'Category=accessory.category.GAME_CONTROLLER, Protocol=accessory.protocol.BLUETOOTH]',
  ]);
  // One discovery at a time; cancel stops it whatever protocol it names.
  assert.deepEqual(await mod.startAccessoryDiscovery(BLUETOOTH, 'accessory.category.ANY', 10), { status: 6 });
  assert.deepEqual(await mod.cancelAccessoryDiscovery('accessory.protocol.USB'), { status: 0 });
  assert.deepEqual(texts(await events.waitFor(1)), [stateOnly('DISCOVERY_STATE_CHANGED', 2)]);
  assert.deepEqual(log.of('AccessoryControlClientCallback'), [
    `DEBUG\t${CALLBACK}onAccessoryDiscoveryStateChange: AccessoryDiscoveryState=AccessoryDiscoveryState::STOPPED ` +
      'state:2',
  ]);
  assert.deepEqual(await mod.cancelAccessoryDiscovery(BLUETOOTH), { status: 0 });
  assert.equal(JSON.stringify(await mod.getAccessoryList('accessory.listtype.DISCOVERED')),
    `{"response":[${PAD}],"status":0}`);
});

test('discovery finds accessories one batch a second and stops at the end of its duration', async () => {
  const events = initialized();
  assert.deepEqual(await mod.startAccessoryDiscovery(BLUETOOTH, 'accessory.category.ANY', 3), { status: 0 });
  const found = (received) => received.filter((event) => event.basics).map((event) => event.basics.identity);
  assert.deepEqual(found(await events.waitFor(3)), ['gp-0002', 'hs-0003-a-very-long-identity-string']);
  sim.advance(1000);
  assert.deepEqual(found(await events.waitFor(2)), ['ph-0005', 'toy-0006']);
  sim.advance(2000);
  assert.deepEqual(texts(await events.waitFor(1)), [stateOnly('DISCOVERY_STATE_CHANGED', 2)]);
});

test('discovery that the service refuses resolves with its status', async () => {
  const events = initialized();
  for (const [error, status] of SERVICE_FAILURES) {
    sim.failNext({ method: 'IDiscoveryController.start', error });
    assert.deepEqual(await mod.startAccessoryDiscovery(BLUETOOTH, 'accessory.category.ANY', 5), { status }, error);
  }
  // The failed starts kept the controller: a cancel reaches the service, which may refuse it.
  for (const [error, status] of SERVICE_FAILURES) {
    sim.failNext({ method: 'IDiscoveryController.stop', error });
    assert.deepEqual(await mod.cancelAccessoryDiscovery(BLUETOOTH), { status }, error);
  }
  await settle(sim);
  assert.deepEqual(events.take(), []);
  initialized();
  sim.failNext({ method: 'IConnectivityController.makeDiscoveryController', error: 'OutOfResources' });
  assert.deepEqual(await mod.startAccessoryDiscovery(BLUETOOTH, 'accessory.category.ANY', 5), { status: 8 });
});

test('visibility: modes 0 to 3 are set, others are not supported; the service\'s refusals are statuses', async () => {
  const events = initialized();
  const CASES = [[0, 0], [1, 0], [2, 0], [3, 0], [4, 10], [-1, 10], [100, 10]];
  for (const [mode, status] of CASES) {
    assert.deepEqual(await mod.setLocalDeviceVisibility(BLUETOOTH, mode, 60), { status }, `mode ${mode}`);
    assert.deepEqual(log.of('QuorClientTurboModule'), [
      `INFO\t[QuorClientTurboModule]setLocalDeviceVisibility protocol=${BLUETOOTH}`,
      `INFO\t[QuorClientTurboModule]setLocalDeviceVisibility status=${status}`,
    ]);
  }
  for (const [error, status] of SERVICE_FAILURES) {
    sim.failNext({ method: 'IVisibilityController.start', error });
    assert.deepEqual(await mod.setLocalDeviceVisibility(BLUETOOTH, 3, 60), { status }, error);
  }
  // Visibility has no event of its own.
  sim.advance(60000);
  await settle(sim);
  assert.deepEqual(events.take(), []);
});

test('autopair reports its states and the accessories it pairs; cancel stops it', async () => {
  const events = initialized();
  assert.deepEqual(await mod.startAccessoryAutopair(BLUETOOTH, 'accessory.category.ANY', 5), { status: 0 });
  const received = texts(await events.waitFor(4));
  // The autopair's own events and the toy's keep their order; the two may interleave.
  assert.deepEqual(received.filter((text) => text.includes('AUTOPAIR_STATE')), [stateOnly('AUTOPAIR_STATE_CHANGED', 1)]);
  assert.deepEqual(received.filter((text) => text.includes('toy-0006')), [
    withState('PAIR_STATE_CHANGED', TOY, 3), withState('PAIR_STATE_CHANGED', TOY, 1),
    withBasics('ACCESSORY_AUTOPAIRED', TOY),
  ]);
  assert.deepEqual(log.of('AccessoryControlClientCallback').filter((line) => line.includes('Autopair')).sort(), [
    `DEBUG\t${CALLBACK}onAccessoryAutopair: [Identity=toy-0006, Name=Bear; Toy:1, Category=accessory.category.TOY, ` +
      'Protocol=accessory.protocol.BLUETOOTH]',
    `DEBUG\t${CALLBACK}onAccessoryAutopairStateChange: AccessoryAutopairState=AccessoryAutopairState::STARTED`,
  ]);
  assert.deepEqual(await mod.cancelAccessoryAutopair('accessory.protocol.USB'), { status: 0 });
  assert.deepEqual(texts(await events.waitFor(1)), [stateOnly('AUTOPAIR_STATE_CHANGED', 2)]);
  assert.deepEqual(await mod.cancelAccessoryAutopair(BLUETOOTH), { status: 0 });
  for (const [error, status] of SERVICE_FAILURES) {
    sim.failNext({ method: 'IAutoPairController.start', error });
    assert.deepEqual(await mod.startAccessoryAutopair(BLUETOOTH, 'accessory.category.ANY', 5), { status }, error);
    sim.failNext({ method: 'IAutoPairController.stop', error });
    assert.deepEqual(await mod.cancelAccessoryAutopair(BLUETOOTH), { status }, error);
  }
});

test('a firmware update reports its start and its end', async () => {
  const events = initialized();
  const CASES = [
    ['rc-0001', 'accessory.dfumode.MANUAL', REMOTE, 1],
    ['rc-0001', 'accessory.dfumode.FORCED', REMOTE, 1],
    ['gp-0002', 'accessory.dfumode.MANUAL', PAD, 2],  // this pad's updates fail
  ];
  for (const [identity, mode, basics, end] of CASES) {
    assert.deepEqual(await mod.startAccessoryDfu(identity, mode), { status: 0 }, `${identity} ${mode}`);
    assert.deepEqual(texts(await events.waitFor(1)), [withState('DFU_STATE_CHANGED', basics, 3)]);
    sim.advance(2000);
    assert.deepEqual(texts(await events.waitFor(1)), [withState('DFU_STATE_CHANGED', basics, end)]);
    assert.deepEqual(log.of('AccessoryControlClientCallback'), [
      `DEBUG\t${CALLBACK}onAccessoryDfuStateChange: Identity=${identity}, state=AccessoryDfuState::STARTED`,
      `DEBUG\t${CALLBACK}onAccessoryDfuStateChange: Identity=${identity}, state=AccessoryDfuState::` +
        `${end === 1 ? 'UPDATED' : 'FAILED'}`,
    ]);
  }
});

// The start after one left a registration behind (an unsupported mode): the update it starts
// reaches JavaScript, once.
test('a start after an unsupported mode reports its update once', async () => {
  const events = initialized();
  const registered = sim.counters().subscriptions;
  assert.deepEqual(await mod.startAccessoryDfu('rc-0001', 'accessory.dfumode.manual'), { status: 10 });
  assert.deepEqual(await mod.startAccessoryDfu('rc-0001', 'accessory.dfumode.MANUAL'), { status: 0 });
  assert.deepEqual(texts(await events.waitFor(1)), [withState('DFU_STATE_CHANGED', REMOTE, 3)]);
  sim.advance(2000);
  assert.deepEqual(texts(await events.waitFor(1)), [withState('DFU_STATE_CHANGED', REMOTE, 1)]);
  await settle(sim);
  assert.deepEqual(events.take(), []);
  assert.equal(sim.counters().subscriptions, registered);
});

// A second start while an update runs, refused for any reason: the states of the update that
// runs reach JavaScript, and nothing stays subscribed.
test('a second start for an accessory still reports the update that runs', async () => {
  const events = initialized();
  const registered = sim.counters().subscriptions;
  const CASES = [
    ['accessory.dfumode.manual', 10],
    ['MANUAL', 10],
    ['', 10],
    ['accessory.dfumode.FORCED', 6],  // refused by the service: an update runs
    ['accessory.dfumode.MANUAL', 6],
    ['accessory.dfumode.MANUAL', 15, { method: 'IConnectivityController.getAccessoryByIdentity', error: 'TryAgain' }],
  ];
  for (const [mode, status, failure] of CASES) {
    assert.deepEqual(await mod.startAccessoryDfu('rc-0001', 'accessory.dfumode.MANUAL'), { status: 0 }, mode);
    assert.deepEqual(texts(await events.waitFor(1)), [withState('DFU_STATE_CHANGED', REMOTE, 3)], mode);
    if (failure) sim.failNext(failure);
    assert.deepEqual(await mod.startAccessoryDfu('rc-0001', mode), { status }, mode);
    sim.advance(2000);
    assert.deepEqual(texts(await events.waitFor(1)), [withState('DFU_STATE_CHANGED', REMOTE, 1)], mode);
    await settle(sim);
    assert.deepEqual(events.take(), [], mode);
    assert.equal(sim.counters().subscriptions, registered, mode);
  }
});

test('firmware updates that cannot start resolve with their status', async () => {
  const events = initialized();
  const CASES = [
    ['rc-0001', 'accessory.dfumode.manual', 10],
    ['rc-0001', '', 10],
    ['hs-0003-a-very-long-identity-string', 'accessory.dfumode.FORCED', 1],  // no forced update
    ['no-such-accessory', 'accessory.dfumode.MANUAL', 9],
  ];
  for (const [identity, mode, status] of CASES) {
    assert.deepEqual(await mod.startAccessoryDfu(identity, mode), { status }, `${identity} ${mode}`);
    assert.equal(log.of('QuorClientTurboModule').at(-1),
      `INFO\t[QuorClientTurboModule]startAccessoryDfu accessory=${identity} dfuMode=${mode} status=${status}`);
  }
  for (const [error, status] of SERVICE_FAILURES) {
    sim.failNext({ method: 'IRemoteDfuController.start', identity: 'rc-0001', error });
    assert.deepEqual(await mod.startAccessoryDfu('rc-0001', 'accessory.dfumode.MANUAL'), { status }, error);
  }
  await settle(sim);
  assert.deepEqual(events.take(), []);
});
