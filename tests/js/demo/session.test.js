'use strict';
// The demo's session: it shows every method and every event, and with the service fault the
// README shows, the failed step is marked, the session goes on to its end and exits with 1.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');

const SESSION = path.join(__dirname, '..', '..', '..', 'demo', 'accessory_session.js');

// The session's exit code and its lines without their times.
function runSession(fault = '') {
  const result = spawnSync(process.execPath, [SESSION], {
    env: { ...process.env, QUOR_SIM_SCENARIO: 'realtime', QUOR_SIM_FAIL: fault },
    encoding: 'utf8',
    timeout: 90000,
  });
  const lines = result.stdout.split('\n').filter((line) => line !== '')
    .map((line) => line.replace(/^ *\d+\.\d{3} s {2}/, ''));
  return { code: result.status, lines, stderr: result.stderr };
}

test('the session calls every method and shows every event', () => {
  const { code, lines, stderr } = runSession();
  assert.equal(stderr, '');
  assert.equal(code, 0);
  const called = new Set(lines.map((line) => /^(\w+)\(/.exec(line)?.[1]).filter(Boolean));
  assert.match(lines[0], /^QuorClientTurboModule \d+\.\d+\.\d+: an accessory session$/);
  called.add('getMajorVersion').add('getMinorVersion').add('getPatchVersion');  // the first line
  assert.deepEqual([...called].sort(), [
    'cancelAccessoryAutopair', 'cancelAccessoryDiscovery', 'connectAccessory', 'deinitialize',
    'disconnectAccessory', 'getAccessoryConfiguration', 'getAccessoryInfo', 'getAccessoryList',
    'getMajorVersion', 'getMinorVersion', 'getPatchVersion', 'initialize', 'pairAccessory',
    'sendAccessoryPairingResponse', 'setLocalDeviceVisibility', 'startAccessoryAutopair',
    'startAccessoryDfu', 'startAccessoryDiscovery', 'unpairAccessory',
  ]);
  const shown = new Set(lines.map((line) => /^ {3}event {2}(\w+)/.exec(line)?.[1]).filter(Boolean));
  assert.deepEqual([...shown].sort(), [
    'ACCESSORY_AUTOPAIRED', 'ACCESSORY_DISCOVERED', 'ACCESSORY_INFO_UPDATED', 'AUTOPAIR_STATE_CHANGED',
    'CONNECT_STATE_CHANGED', 'DFU_STATE_CHANGED', 'DISCOVERY_STATE_CHANGED', 'PAIRING_REQUEST_RECEIVED',
    'PAIR_STATE_CHANGED',
  ]);
  assert.equal(lines.filter((line) => line.includes('!!')).length, 0);
  assert.equal(lines.at(-1), 'session complete');
});

test('a firmware update that cannot start fails its step and the session', () => {
  const fault = 'IRemoteDfuController.start=OutOfResources:battery too low';
  const { code, lines, stderr } = runSession(fault);
  assert.equal(stderr, '');
  assert.equal(code, 1);
  assert.equal(lines[1], `the stand-in service fails calls as asked: QUOR_SIM_FAIL=${fault}`);
  assert.deepEqual(lines.filter((line) => line.includes('!!')),
    ['   !! status 8 OUT_OF_RESOURCES, expected status 0 SUCCESS']);
  const marked = lines.indexOf('   !! status 8 OUT_OF_RESOURCES, expected status 0 SUCCESS');
  assert.equal(lines[marked - 1], 'startAccessoryDfu("hs-0003-a-very-long-identity-string", "accessory.dfumode.MANUAL")');
  // The steps after it still run.
  assert.equal(lines[marked + 1], 'disconnectAccessory("hs-0003-a-very-long-identity-string")');
  assert.equal(lines.at(-1), 'session FAILED: 1 step(s) did not give what they expect (exit code 1)');
});
