'use strict';
// Accessory events as JavaScript receives them: their members, in key order, and the module's
// debug lines naming the states.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { moduleSession, basicsJson, REMOTE } = require('./support');

const { sim, log, initialized } = moduleSession();

const HEADSET = basicsJson('AUDIO_VIDEO', 'hs-0003-a-very-long-identity-string', 'Casque "Émile" Pro', 'BLUETOOTH');
const CALLBACK = '[AccessoryControlClientCallback]';

test('association states arrive as pairing-state events', async () => {
  const events = initialized();
  const CASES = [
    ['PAIRED', 1, 'PAIRED'],
    ['UNPAIRED', 2, 'UNPAIRED'],
    ['ASSOCIATING', 3, 'PAIRING'],
    ['DISASSOCIATING', 4, 'UNPAIRING'],
    ['ASSOCIATION_ABORTED', 5, 'PAIRING_ABORTED'],
    ['DISASSOCIATION_ABORTED', 6, 'UNPAIRING_ABORTED'],
    ['SOMETHING_NEW', 0, 'UNKNOWN'],
  ];
  for (const [text, state, name] of CASES) {
    sim.emit({ kind: 'associationState', identity: 'rc-0001', text });
    const [event] = await events.waitFor(1);
    assert.equal(JSON.stringify(event),
      `{"basics":${REMOTE},"dispatch":"accessory.event.PAIR_STATE_CHANGED","state":${state}}`, text);
    assert.deepEqual(log.of('AccessoryControlClientCallback'), [
      `DEBUG\t${CALLBACK}onAccessoryPairingStateChange: Identity=rc-0001, AccessoryPairingState=` +
        `AccessoryPairingState::${name}`,
    ], text);
  }
});

test('connection states arrive without their reason', async () => {
  const events = initialized();
  const CASES = [
    ['CONNECTED', 'NO_ERROR', 1, 'CONNECTED'],
    ['CONNECTING', 'NO_ERROR', 3, 'CONNECTING'],
    ['DISCONNECTING', 'NO_ERROR', 4, 'DISCONNECTING'],
    ['DISCONNECTED', 'REMOTE_USER_TERMINATED', 2, 'DISCONNECTED'],
    ['DISCONNECTED', 'GENERAL_ERROR', 2, 'DISCONNECTED'],
    ['WARP', 'NO_ERROR', 0, 'UNKNOWN'],
  ];
  for (const [text, reason, state, name] of CASES) {
    sim.emit({ kind: 'connectionState', identity: 'hs-0003-a-very-long-identity-string', text, reason });
    const [event] = await events.waitFor(1);
    assert.equal(JSON.stringify(event),
      `{"basics":${HEADSET},"dispatch":"accessory.event.CONNECT_STATE_CHANGED","state":${state}}`, text);
    assert.deepEqual(log.of('AccessoryControlClientCallback'), [
      `DEBUG\t${CALLBACK}onAccessoryConnectionStateChange: Identity=hs-0003-a-very-long-identity-string, ` +
        `AccessoryConnectionState=AccessoryConnectionState::${name}`,
    ], text);
  }
});

test('events of one accessory keep their order; texts reach JavaScript byte for byte', async () => {
  const events = initialized();
  sim.putAccessory({ identity: 'rc-0001', name: 'Ünï "quoted" \\ back\tslash' });
  const STATES = ['ASSOCIATING', 'PAIRED', 'DISASSOCIATING', 'UNPAIRED', 'ASSOCIATING', 'PAIRED'];
  for (const text of STATES) sim.emit({ kind: 'associationState', identity: 'rc-0001', text });
  const received = await events.waitFor(STATES.length);
  assert.deepEqual(received.map((event) => event.state), [3, 1, 4, 2, 3, 1]);
  assert.deepEqual(new Set(received.map((event) => event.basics.name)), new Set(['Ünï "quoted" \\ back\tslash']));
});
