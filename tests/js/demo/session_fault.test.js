'use strict';
// The demo's session with the service fault the README shows: the failed step is marked,
// the session goes on to its end and exits with 1.
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { test } = require('node:test');

const SESSION = path.join(__dirname, '..', '..', '..', 'demo', 'accessory_session.js');

// The session's exit code and its lines without their times.
function runSession(fault) {
  const result = spawnSync(process.execPath, [SESSION], {
    env: { ...process.env, QUOR_SIM_SCENARIO: 'realtime', QUOR_SIM_FAIL: fault },
    encoding: 'utf8',
    timeout: 90000,
  });
  const lines = result.stdout.split('\n').filter((line) => line !== '')
    .map((line) => line.replace(/^ *\d+\.\d{3} s {2}/, ''));
  return { code: result.status, lines, stderr: result.stderr };
}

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
