'use strict';
// Runs of the service and the client that started them: the end of an earlier run that arrives
// after the next start releases nothing of it; a client that is replaced stops the discovery and
// autopair it started, and only those; pairings that overlap keep the pairing registration until
// the last ends.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { Worker } = require('node:worker_threads');
const {
  moduleSession, settle, basicsJson, EventRecorder, PAD, TOY, stateOnly, withBasics, texts, hostPath,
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
    method: 'startAccessoryDiscovery',
    args: [BLUETOOTH, 'accessory.category.GAME_CONTROLLER', 10],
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
    method: 'startAccessoryAutopair',
    args: ['accessory.protocol.USB', 'accessory.category.ANY', 10],
    started: [stateOnly('AUTOPAIR_STATE_CHANGED', 1)],
    cancel: () => mod.cancelAccessoryAutopair(BLUETOOTH),
    state: 'AUTOPAIR_STATE_CHANGED',
    running: () => sim.autoPairRunning(),
    stop: 'IAutoPairController.stop()',
    release: 'deinitAccessoryAutopair',
    later: { kind: 'autoPaired', identity: 'toy-0006' },
    laterEvent: withBasics('ACCESSORY_AUTOPAIRED', TOY),
  },
].map((s) => ({ ...s, start: () => mod[s.method](...s.args) }));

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
  // Deinitialised first or not: the runs are still the client's own.
  for (const deinitialized of [false, true]) {
    await replaceWhileRunning(deinitialized);
  }
});

async function replaceWhileRunning(deinitialized) {
  const name = deinitialized ? 'deinitialized first' : 'initialized';
  initialized();
  // Runs that would outlast any test: the second one of 4294967295 s.
  assert.deepEqual(await mod.startAccessoryAutopair(BLUETOOTH, 'accessory.category.ANY', 600), { status: 0 });
  assert.deepEqual(await mod.startAccessoryDiscovery(BLUETOOTH, 'accessory.category.ANY', -1), { status: 0 });
  // Visibility is the device's own state, which a later client sets again as it likes: it stays.
  assert.deepEqual(await mod.setLocalDeviceVisibility(BLUETOOTH, 2, 600), { status: 0 });
  await settle(sim);
  if (deinitialized) assert.deepEqual(await mod.deinitialize(), { status: 0 });
  sim.clearJournal();
  log.take();
  const events = new EventRecorder();
  assert.equal(mod.initialize(events.fn), 0);
  assert.deepEqual(sim.journal().filter((call) => call.endsWith('.stop()')),
    ['IDiscoveryController.stop()', 'IAutoPairController.stop()'], name);
  assert.deepEqual(clientLines('~QuorClientConnControl'), [
    `INFO\t${CLIENT}~QuorClientConnControl: discovery stopped`,
    `INFO\t${CLIENT}~QuorClientConnControl: autopair stopped`,
  ], name);
  await settle(sim);
  assert.equal(sim.discoveryRunning(), false, name);
  assert.equal(sim.autoPairRunning(), false, name);
  assert.equal(sim.visibilityStarted(), true, name);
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
}

// A worker's module starts a run of 10 s and is deinitialised; the run ends. The main thread's
// module then starts a run of its own. The worker's client, destroyed with its environment,
// stops nothing of it.
test('a client whose run ended while it was deinitialized stops nothing when it goes', async () => {
  for (const s of SEARCHES) {
    sim.install({ testClock: true });
    const worker = new Worker(`
      const { parentPort } = require('node:worker_threads');
      const m = { exports: {} };
      process.dlopen(m, ${JSON.stringify(hostPath())});
      const mod = m.exports;
      mod.initialize(() => {});
      mod[${JSON.stringify(s.method)}](...${JSON.stringify(s.args)}).then(async (started) => {
        const deinitialized = await mod.deinitialize();
        parentPort.postMessage([started.status, deinitialized.status]);
      });
      parentPort.once('message', () => parentPort.close());`, { eval: true });
    const exited = new Promise((resolve) => worker.once('exit', resolve));
    assert.deepEqual(await new Promise((resolve, reject) => {
      worker.once('message', resolve);
      worker.once('error', reject);
    }), [0, 0], s.name);
    sim.advance(10000);
    await settle(sim);
    assert.equal(s.running(), false, s.name);
    log.take();
    const events = new EventRecorder();
    assert.equal(mod.initialize(events.fn), 0);
    assert.deepEqual(await s.start(), { status: 0 }, s.name);
    assert.deepEqual(texts(await events.waitFor(s.started.length)), s.started, s.name);
    sim.clearJournal();
    worker.postMessage('end');
    assert.equal(await exited, 0, s.name);
    await settle(sim);
    assert.deepEqual(sim.journal().filter((call) => call.endsWith('.stop()')), [], s.name);
    assert.deepEqual(clientLines('~QuorClientConnControl'), [], s.name);
    assert.equal(s.running(), true, s.name);
    assert.deepEqual(await s.cancel(), { status: 0 }, s.name);
    assert.deepEqual(texts(await events.waitFor(1)), [stateOnly(s.state, 2)], s.name);
    await settle(sim);
  }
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
