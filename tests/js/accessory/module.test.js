'use strict';
// The module as the runtime links it: its methods, the bridge's checks of their arguments,
// initialize and deinitialize against the stand-in service, and which function gets events.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { moduleSession, EventRecorder, settle, runChild, TYPES, NOTHING_HELD } = require('./support');

const { sim, log, mod } = moduleSession();
const loadLines = log.take();

const M = '[QuorClientTurboModule]';
const C = '[QuorClientConnControl]';

// Every method with its native parameter types, and a value of the wrong JavaScript type for each.
const WRONG = { string: 42, int: 'x', bool: 1, stringVector: {}, object: 'x', callback: {} };
const METHODS = [
  ['initialize', ['callback']],
  ['deinitialize', []],
  ['startAccessoryDiscovery', ['string', 'string', 'int']],
  ['cancelAccessoryDiscovery', ['string']],
  ['setLocalDeviceVisibility', ['string', 'int', 'int']],
  ['startAccessoryAutopair', ['string', 'string', 'int']],
  ['cancelAccessoryAutopair', ['string']],
  ['pairAccessory', ['string']],
  ['unpairAccessory', ['string']],
  ['connectAccessory', ['string']],
  ['disconnectAccessory', ['string']],
  ['startAccessoryDfu', ['string', 'string']],
  ['sendAccessoryPairingResponse', ['string', 'object']],
  ['getAccessoryList', ['string']],
  ['getAccessoryInfo', ['string', 'bool', 'stringVector']],
  ['getAccessoryConfiguration', ['string']],
  ['getMajorVersion', []],
  ['getMinorVersion', []],
  ['getPatchVersion', []],
];
const RIGHT = { string: 'rc-0001', int: 1, bool: true, stringVector: [], object: {}, callback: () => {} };

const INITIALIZED = [
  `DEBUG\t${M}QuorClientTurboModule::init`,
  `INFO\t${C}initAccessoryAssociation: done`,
  `INFO\t${C}initAccessoryConnection: done`,
  `INFO\t${C}initialize: done`,
  `INFO\t${M}initialize status=0`,
];
const DEINITIALIZED = [
  `INFO\t${C}deinitAccessoryAssociation: done`,
  `INFO\t${C}deinitAccessoryConnection: done`,
  `INFO\t${C}deinitialize: done`,
];

// Installs a fresh service; the module's client from before (if any) goes with the next initialize.
function fresh(scenario = {}) {
  sim.install({ testClock: true, ...scenario });
  log.take();
}

const paired = (identity) => ({ kind: 'associationState', identity, text: 'PAIRED' });

test('loading registers the module with its 19 methods', () => {
  assert.deepEqual(loadLines.slice(0, 2), [
    'INFO\tRozaZezu entry function called for QuorClientTurboModule',
    'INFO\tRegistered QuorClientTurboModule',
  ]);
  assert.match(loadLines[2], /^INFO\tJS Thread Id: \d+$/);
  assert.equal(loadLines.length, 3, 'no argument count differs from its signature');
  assert.deepEqual(Object.getOwnPropertyNames(mod).sort(), METHODS.map(([name]) => name).sort());
  for (const [name] of METHODS) assert.equal(typeof mod[name], 'function', name);
});

test('the bridge refuses too few arguments and arguments of the wrong type', () => {
  fresh();
  for (const [name, types] of METHODS) {
    if (types.length === 0) continue;
    const fewer = types.slice(1).map((type) => RIGHT[type]);
    const message = `Native method requests ${types.length} args (${types.length} total, 0 runtime), but received ` +
      `only ${fewer.length} JavaScript args`;
    assert.throws(() => mod[name](...fewer), { message }, name);
    const wrong = `unable to invoke a method which accepts types: ${types.map((type) => TYPES[type]).join(', ')}`;
    assert.throws(() => mod[name](...types.map((type) => WRONG[type])), { message: wrong }, name);
    assert.deepEqual(log.take().filter((line) => !line.startsWith('ERROR\t(MethodContainer.h:N) - ')), [], name);
  }
  assert.deepEqual(sim.journal(), []);
});

test('initialize connects to the service; deinitialize lets everything go', async () => {
  fresh();
  const events = new EventRecorder();
  assert.equal(mod.initialize(events.fn), 0);
  assert.deepEqual(log.tagged(), INITIALIZED);
  assert.deepEqual([mod.getMajorVersion(), mod.getMinorVersion(), mod.getPatchVersion()], [2, 1, 0]);
  assert.deepEqual(sim.counters(), { objects: 7, subscriptions: 4, listenerReferences: 4, pendingNotifications: 0 });
  sim.emit(paired('rc-0001'));
  assert.equal((await events.waitFor(1))[0].state, 1);
  assert.deepEqual(await mod.deinitialize(), { status: 0 });
  assert.deepEqual(log.tagged().filter((line) => line.includes('done') || line.includes('status=')),
    [...DEINITIALIZED, `INFO\t${M}deinitialize status=0`]);
  await settle(sim);  // the notification's call returns after its event reached JavaScript
  assert.deepEqual(sim.counters(), NOTHING_HELD);
  sim.emit(paired('rc-0001'));
  await settle(sim);
  assert.deepEqual(events.take(), []);
});

test('a failing initialize returns the status of its failure and keeps nothing', async () => {
  const busy = (method, error) => ({ failures: [{ method, error }] });
  const CASES = [
    ['no service at the path', { component: 'none' }, 1],
    ['a component without the manager', { component: 'no-manager' }, 1],
    ['getConnectivityController Busy', busy('IConnectivityManager.getConnectivityController', 'Busy'), 6],
    ['getConnectivityController Fail', busy('IConnectivityManager.getConnectivityController', 'Fail'), 1],
    ['getConnectivityController OutOfResources',
      busy('IConnectivityManager.getConnectivityController', 'OutOfResources'), 8],
    ['addErrorListener NotFound', busy('IConnectivityController.addErrorListener', 'NotFound'), 9],
    ['addErrorListener ServerDisconnected', busy('IConnectivityController.addErrorListener', 'ServerDisconnected'), 12],
    ['addErrorListener TryAgain', busy('IConnectivityController.addErrorListener', 'TryAgain'), 15],
  ];
  for (const [name, { failures = [], ...scenario }, status] of CASES) {
    fresh(scenario);
    for (const failure of failures) sim.failNext(failure);
    const events = new EventRecorder();
    assert.equal(mod.initialize(events.fn), status, name);
    assert.equal(log.tagged().at(-1), `INFO\t${M}initialize status=${status}`, name);
    assert.deepEqual(sim.counters(), NOTHING_HELD, name);
    sim.install({ testClock: true });
    sim.emit(paired('rc-0001'));
    await settle(sim);
    assert.deepEqual(events.take(), [], name);
  }
});

test('the module gives the event function back, so that a program can end', () => {
  const CASES = [
    ['after a failing initialize', 'testclock,no-component', 'console.log(mod.initialize(() => {}));', '1\n'],
    ['after deinitialize', 'testclock',
      'console.log(mod.initialize(() => {})); mod.deinitialize().then((r) => console.log(r.status));', '0\n0\n'],
  ];
  for (const [name, scenario, code, output] of CASES) {
    const child = runChild(`const mod = bridge.loadModule(); ${code}`,
      { env: { QUOR_SIM_SCENARIO: scenario }, timeout: 20000 });
    assert.equal(child.signal, null, `${name}: ended by itself`);
    assert.equal(child.status, 0, child.stderr);
    assert.equal(child.stdout, output, name);
  }
});

test('a second initialize replaces the client: events reach only the second function', async () => {
  fresh();
  const first = new EventRecorder();
  const second = new EventRecorder();
  assert.equal(mod.initialize(first.fn), 0);
  log.take();
  assert.equal(mod.initialize(second.fn), 0);
  // The first client is deinitialised as it goes.
  assert.deepEqual(log.tagged(), [INITIALIZED[0], ...DEINITIALIZED, ...INITIALIZED.slice(1)]);
  assert.deepEqual(sim.counters(), { objects: 7, subscriptions: 4, listenerReferences: 4, pendingNotifications: 0 });
  sim.emit(paired('kb-0004'));
  assert.equal((await second.waitFor(1))[0].basics.identity, 'kb-0004');
  await settle(sim);
  assert.deepEqual(first.take(), []);
  assert.deepEqual(await mod.deinitialize(), { status: 0 });
});

test('initialize after deinitialize works like the first', async () => {
  fresh();
  const before = new EventRecorder();
  const after = new EventRecorder();
  assert.equal(mod.initialize(before.fn), 0);
  assert.deepEqual(await mod.deinitialize(), { status: 0 });
  log.take();
  assert.equal(mod.initialize(after.fn), 0);
  // The deinitialised client is destroyed, which runs its deinitialize once more.
  assert.deepEqual(log.tagged(), [INITIALIZED[0], ...DEINITIALIZED, ...INITIALIZED.slice(1)]);
  sim.emit(paired('usb-gc-0008'));
  assert.equal((await after.waitFor(1))[0].basics.identity, 'usb-gc-0008');
  assert.deepEqual(before.take(), []);
  assert.deepEqual(await mod.deinitialize(), { status: 0 });
  await settle(sim);
  assert.deepEqual(sim.counters(), NOTHING_HELD);
});

test('a failing initialize after a successful one: the earlier function gets nothing more', async () => {
  fresh();
  const earlier = new EventRecorder();
  assert.equal(mod.initialize(earlier.fn), 0);
  sim.failNext({ method: 'IConnectivityManager.getConnectivityController', error: 'Busy' });
  assert.equal(mod.initialize(() => {}), 6);
  // The failed client's calls answer as an uninitialised client does.
  assert.deepEqual(await mod.getAccessoryList('accessory.listtype.PAIRED'), { status: 1 });
  sim.emit(paired('rc-0001'));
  await settle(sim);
  assert.deepEqual(earlier.take(), []);
  assert.deepEqual(sim.counters(), NOTHING_HELD);
});
