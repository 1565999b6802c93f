'use strict';
// Runs of the service and the client that started them: the end of an earlier run that arrives
// after the next start releases nothing of it; a client that is replaced stops the discovery and
// autopair it started; pairings that overlap keep the pairing registration until the last ends.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const {
  moduleSession, settle, basicsJson, EventRecorder, PAD, TOY, stateOnly, withBasics, texts,
} = require('./support');

const { sim, log, mod, initialized } = moduleSession();

const BLUETOOTH = 'accessory.protocol.BLUETOOTH';
const CLIENT = '[QuorClientConnControl]';
const HEADSET = basicsJson('AUDIO_VIDEO', 'hs-0003-a-very-long-identity-string', 'Casque "Émile" Pro', 'BLUETOOTH');
// The client's lines naming `text`.
const clientLines = (text) => log.of('QuorClientConnControl').filter((line) => line.includes(text));

const SEARCHES = [
  {
    name: 'discovery',
    start: () => mod.startAccessoryDiscovery(BLUETOOTH, 'accessory.category.GAME_CONTROLLER', 10),
    started: [stateOnly('DISCOVERY_STATE_CHANGED', 1), withBasics('ACCESSORY_DISCOVERED', PAD)],
    cancel: () => mod.cancelAccessoryDiscovery(BLUETOOTH),
    state: 'DISCOVERY_STATE_CHANGED',
    running: () => sim.discoveryRunning(),
    stop: 'IDiscoveryController.stop()',
    release: 'deinitAccessoryDiscovery',
    later: { kind: 'discovered', identities: ['toy-0006'] },
    laterEvent: withBasics('ACCESSORY_DISCOVERED', TOY),
  },
  {
    name: 'autopair',
    start: () => mod.startAccessoryAutopair('accessory.protocol.USB', 'accessory.category.ANY', 10),
    started: [stateOnly('AUTOPAIR_STATE_CHANGED', 1)],
    cancel: () => mod.cancelAccessoryAutopair(BLUETOOTH),
    state: 'AUTOPAIR_STATE_CHANGED',
    running: () => sim.autoPairRunning(),
    stop: 'IAutoPairController.stop()',
    release: 'deinitAccessoryAutopair',
    later: { kind: 'autoPaired', identity: 'toy-0006' },
    laterEvent: withBasics('ACCESSORY_AUTOPAIRED', TOY),
  },
];

test('the end of a cancelled run that arrives after the next start releases nothing of it', async () => {
  for (const s of SEARCHES) {
    const events = initialized();
    assert.deepEqual(await s.start(), { status: 0 }, s.name);
    assert.deepEqual(texts(await events.waitFor(s.started.length)), s.started, s.name);
    sim.holdRunEnds(true);
    assert.deepEqual(await s.cancel(), { status: 0 }, s.name);
    assert.deepEqual(await s.start(), { status: 0 }, s.name);
    assert.deepEqual(texts(await events.waitFor(s.started.length)), s.started, s.name);
    log.take();
    // The first run's end arrives now: reported as it is, it leaves the second run its resources.
    sim.holdRunEnds(false);
    assert.deepEqual(texts(await events.waitFor(1)), [stateOnly(s.state, 2)], s.name);
    await settle(sim);
    assert.deepEqual(clientLines(s.release), [`DEBUG\t${CLIENT}${s.release}: still in use, nothing released`], s.name);
    assert.deepEqual(clientLines('resource released'), [], s.name);
    assert.equal(s.running(), true, s.name);
    // The second run's events still arrive; cancel stops it at the service; the next start is
    // accepted.
    sim.emit(s.later);
    assert.deepEqual(texts(await events.waitFor(1)), [s.laterEvent], s.name);
    sim.clearJournal();
    assert.deepEqual(await s.cancel(), { status: 0 }, s.name);
    assert.deepEqual(sim.journal().filter((call) => call.endsWith('.stop()')), [s.stop], s.name);
    assert.deepEqual(texts(await events.waitFor(1)), [stateOnly(s.state, 2)], s.name);
    await settle(sim);
    assert.equal(s.running(), false, s.name);
    assert.deepEqual(clientLines(s.release), [`INFO\t${CLIENT}${s.release}: done`], s.name);
    assert.deepEqual(await s.start(), { status: 0 }, s.name);
    assert.deepEqual(texts(await events.waitFor(s.started.length)), s.started, s.name);
    assert.deepEqual(await s.cancel(), { status: 0 }, s.name);
    await settle(sim);
  }
});

test('visibility stopped and set again: the late stop keeps the registration the new visibility needs', async () => {
  initialized();
  const registered = sim.counters().subscriptions;
  assert.deepEqual(await mod.setLocalDeviceVisibility(BLUETOOTH, 2, 60), { status: 0 });
  await settle(sim);
  assert.equal(sim.counters().subscriptions, registered + 1);
  sim.holdRunEnds(true);
  assert.deepEqual(await mod.setLocalDeviceVisibility(BLUETOOTH, 0, 60), { status: 0 });
  assert.deepEqual(await mod.setLocalDeviceVisibility(BLUETOOTH, 3, 60), { status: 0 });
  log.take();
  sim.holdRunEnds(false);
  await settle(sim);
  assert.deepEqual(clientLines('deinitVisibility'), [`DEBUG\t${CLIENT}deinitVisibility: still in use, nothing released`]);
  assert.equal(sim.visibilityStarted(), true);
  assert.equal(sim.counters().subscriptions, registered + 1);
  // The new visibility's own end is heard, and releases.
  sim.advance(60000);
  await settle(sim);
  assert.equal(sim.visibilityStarted(), false);
  assert.deepEqual(log.tagged().filter((line) => line.includes('deinitVisibility') || line.includes('resource')), [
    `INFO\t${CLIENT}deinitVisibility: done`,
    'INFO\t[QuorClientVisibilityListener]onStopped: visibility resource released',
  ]);
  assert.equal(sim.counters().subscriptions, registered);
});

test('a client replaced by initialize stops the discovery and autopair it started', async () => {
  initialized();
  // Runs that would outlast any test: the second one of 4294967295 s.
  assert.deepEqual(await mod.startAccessoryAutopair(BLUETOOTH, 'accessory.category.ANY', 600), { status: 0 });
  assert.deepEqual(await mod.startAccessoryDiscovery(BLUETOOTH, 'accessory.category.ANY', -1), { status: 0 });
  // Visibility is the device's own state, which a later client sets again as it likes: it stays.
  assert.deepEqual(await mod.setLocalDeviceVisibility(BLUETOOTH, 2, 600), { status: 0 });
  await settle(sim);
  sim.clearJournal();
  log.take();
  const events = new EventRecorder();
  assert.equal(mod.initialize(events.fn), 0);
  assert.deepEqual(sim.journal().filter((call) => call.endsWith('.stop()')),
    ['IDiscoveryController.stop()', 'IAutoPairController.stop()']);
  assert.deepEqual(clientLines('~QuorClientConnControl'), [
    `INFO\t${CLIENT}~QuorClientConnControl: discovery stopped`,
    `INFO\t${CLIENT}~QuorClientConnControl: autopair stopped`,
  ]);
  await settle(sim);
  assert.equal(sim.discoveryRunning(), false);
  assert.equal(sim.autoPairRunning(), false);
  assert.equal(sim.visibilityStarted(), true);
  // The new client starts its own runs; the service has one of each.
  assert.deepEqual(await mod.startAccessoryAutopair(BLUETOOTH, 'accessory.category.ANY', 600), { status: 0 });
  assert.deepEqual(await mod.startAccessoryDiscovery(BLUETOOTH, 'accessory.category.GAME_CONTROLLER', 600),
    { status: 0 });
  await settle(sim);
  assert.equal(sim.autoPairRunning(), true);
  assert.equal(sim.discoveryRunning(), true);
  // The old runs' ends reached nobody; the new runs report to the new function.
  assert.deepEqual(texts(events.take()).filter((text) => text.includes('STATE_CHANGED')).sort(), [
    stateOnly('AUTOPAIR_STATE_CHANGED', 1), stateOnly('DISCOVERY_STATE_CHANGED', 1),
  ]);
  assert.deepEqual(await mod.cancelAccessoryAutopair(BLUETOOTH), { status: 0 });
  assert.deepEqual(await mod.cancelAccessoryDiscovery(BLUETOOTH), { status: 0 });
  assert.deepEqual(await mod.setLocalDeviceVisibility(BLUETOOTH, 0, 0), { status: 0 });
  await settle(sim);
});

test('two pairings in flight: the first one\'s completion leaves the second its request', async () => {
  const events = initialized();
  const registered = sim.counters().subscriptions;
  const requested = (identity, basics, message) => [
    `{"basics":${basics},"dispatch":"accessory.event.PAIR_STATE_CHANGED","state":3}`,
    `{"basics":${basics},"dispatch":"accessory.event.PAIRING_REQUEST_RECEIVED","message":${message}}`,
  ];
  const paired = (basics) => `{"basics":${basics},"dispatch":"accessory.event.PAIR_STATE_CHANGED","state":1}`;
  assert.deepEqual(await mod.pairAccessory('gp-0002'), { status: 0 });
  assert.deepEqual(texts(await events.waitFor(2)), requested('gp-0002', PAD, '{"keydata":"482913","variant":"COMPARE"}'));
  assert.deepEqual(await mod.pairAccessory('hs-0003-a-very-long-identity-string'), { status: 0 });
  assert.deepEqual(texts(await events.waitFor(2)),
    requested('hs-0003-a-very-long-identity-string', HEADSET, '{"keydata":"1234","variant":"DISPLAY"}'));
  assert.equal(sim.counters().subscriptions, registered + 1);
  assert.deepEqual(await mod.sendAccessoryPairingResponse('gp-0002', { message: { variant: 'COMPARE', keydata: 'YES' } }),
    { status: 0 });
  assert.deepEqual(texts(await events.waitFor(1)), [paired(PAD)]);
  await settle(sim);
  // The headset's pairing is still in flight: its request, sent again now, arrives.
  assert.equal(sim.counters().subscriptions, registered + 1);
  sim.emit({ kind: 'pairingRequest', identity: 'hs-0003-a-very-long-identity-string', text: 'DISPLAY', key: '1234' });
  assert.deepEqual(texts(await events.waitFor(1)), [requested('hs-0003-a-very-long-identity-string', HEADSET,
    '{"keydata":"1234","variant":"DISPLAY"}')[1]]);
  assert.deepEqual(await mod.sendAccessoryPairingResponse('hs-0003-a-very-long-identity-string',
    { message: { variant: 'DISPLAY', keydata: '1234' } }), { status: 0 });
  assert.deepEqual(texts(await events.waitFor(1)), [paired(HEADSET)]);
  await settle(sim);
  // The last completion released the pairing registration.
  assert.equal(sim.counters().subscriptions, registered);
  assert.deepEqual(sim.pendingPairingRequests(), []);
  assert.deepEqual(sim.listenerErrors(), []);
});
