'use strict';
// Connecting and disconnecting accessories, with the events the service reports, and the
// information updates accessories send.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { moduleSession, settle, REMOTE, SERVICE_FAILURES: FAILURES } = require('./support');

const { sim, log, mod, initialized } = moduleSession();

const M = '[QuorClientTurboModule]';
const connectEvent = (state, basics = REMOTE) =>
  `{"basics":${basics},"dispatch":"accessory.event.CONNECT_STATE_CHANGED","state":${state}}`;

test('disconnect and connect resolve with 0; the states arrive as events', async () => {
  const events = initialized();
  const CASES = [
    ['disconnectAccessory', [connectEvent(4), connectEvent(2)]],
    ['connectAccessory', [connectEvent(3), connectEvent(1)]],
  ];
  for (const [method, expected] of CASES) {
    assert.deepEqual(await mod[method]('rc-0001'), { status: 0 }, method);
    assert.deepEqual((await events.waitFor(2)).map((event) => JSON.stringify(event)), expected, method);
    await settle(sim);  // the service ends the change after its last event
    assert.deepEqual(log.of('QuorClientTurboModule'), [
      `INFO\t${M}${method} accessory=rc-0001`,
      `INFO\t${M}${method} accessory=rc-0001 status=0`,
    ], method);
  }
});

test('connect and disconnect of accessories the service refuses resolve with its status', async () => {
  const events = initialized();
  const CASES = [
    ['connectAccessory', 'gp-0002', 9],  // not paired
    ['connectAccessory', 'no-such-accessory', 9],
    // An accessory that is not connected is disconnected already.
    ['disconnectAccessory', 'usb-gc-0008', 0],
    ['disconnectAccessory', 'no-such-accessory', 0],
    ['disconnectAccessory', 'RC-0001', 0],
  ];
  for (const [method, identity, status] of CASES) {
    assert.deepEqual(await mod[method](identity), { status }, `${method} ${identity}`);
  }
  // With nothing connected at all, the service has nothing to disconnect.
  sim.putAccessory({ identity: 'rc-0001', connected: false });
  sim.putAccessory({ identity: 'kb-0004', connected: false });
  assert.deepEqual(await mod.disconnectAccessory('rc-0001'), { status: 9 });
  sim.putAccessory({ identity: 'rc-0001', connected: true });
  for (const [error, status] of FAILURES) {
    sim.failNext({ method: 'IConnectionController.disconnect', error });
    assert.deepEqual(await mod.disconnectAccessory('rc-0001'), { status }, error);
    assert.equal(log.of('QuorClientTurboModule').at(-1), `INFO\t${M}disconnectAccessory accessory=rc-0001 status=${status}`);
    sim.failNext({ method: 'IConnectivityController.getConnectionController', error });
    assert.deepEqual(await mod.connectAccessory('usb-gc-0008'), { status }, error);
  }
  await settle(sim);
  assert.deepEqual(events.take(), []);
});

test('information updates arrive with the changed fields under "extras"', async () => {
  const events = initialized();
  const CASES = [
    [{ kind: 'batteryLevel', number: 42 }, REMOTE, '{"batteryLevel":42,"connectionState":1}'],
    [{ kind: 'batteryLevel', number: -7 }, REMOTE, '{"batteryLevel":-7,"connectionState":1}'],
    [{ kind: 'nameChanged', text: 'Sofa Remote' }, REMOTE.replace('Living Room Remote', 'Sofa Remote'), '{}'],
    [{ kind: 'firmwareVersionAvailable', text: '2.0.0' }, REMOTE,
      '{"availableVersion":"2.0.0","serial":"RC0001SN9876","version":"1.2.3"}'],
  ];
  for (const [notification, basics, extras] of CASES) {
    sim.emit({ identity: 'rc-0001', ...notification });
    const [event] = await events.waitFor(1);
    assert.equal(JSON.stringify(event),
      `{"basics":${basics},"dispatch":"accessory.event.ACCESSORY_INFO_UPDATED","extras":${extras}}`);
    assert.deepEqual(log.of('AccessoryControlClientCallback'), [
      `DEBUG\t[AccessoryControlClientCallback]onAccessoryInfoUpdate: Identity=rc-0001, AccessoryInfo={"extras":${extras}}`,
    ]);
  }
  // Aliases change nothing a JavaScript application sees.
  sim.emit({ kind: 'aliasAdded', identity: 'rc-0001', text: 'kb-0004' });
  await settle(sim);
  assert.deepEqual(events.take(), []);
});

test('a service error while the accessories are walked makes the call throw', () => {
  initialized();
  const lineage = 'com.tarsil.vantor.connectivity_controller.Busy,com.tarsil.vantor.connectivity_controller.' +
    'ConnectivityError';
  for (const method of ['connectAccessory', 'disconnectAccessory']) {
    sim.failNext({ method: 'IAccessory.getIdentity', identity: 'rc-0001', error: 'Busy', message: 'walk' });
    assert.throws(() => mod[method]('rc-0001'), { message: `[${lineage}]: walk` }, method);
    assert.deepEqual(log.take().filter((line) => line.startsWith('ERROR')),
      ['ERROR\tTurbo Module native method threw an exception. Throwing JS error.'], method);
  }
});
