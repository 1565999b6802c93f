'use strict';
// A module that was never initialised: the versions answer, and every promise method resolves
// with status 1 after an error line, without reaching the service.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadControl, loadModule, ModuleLog, NOTHING_HELD } = require('./support');

const sim = loadControl();
const log = new ModuleLog();
const mod = loadModule();

const M = '[QuorClientTurboModule]';
const notInitialized = (method) => `ERROR\t${M}${method}: accessory control client not initialized`;

test('the version getters answer 2, 1 and 0', () => {
  assert.deepEqual([mod.getMajorVersion(), mod.getMinorVersion(), mod.getPatchVersion()], [2, 1, 0]);
});

test('every promise method resolves with {"status": 1} and writes its lines', async () => {
  sim.install({ testClock: true });
  log.take();
  const CASES = [
    ['deinitialize', [], []],
    ['startAccessoryDiscovery', ['accessory.protocol.BLUETOOTH', 'accessory.category.GAME_CONTROLLER', 5],
      ['startAccessoryDiscovery protocol=accessory.protocol.BLUETOOTH category=accessory.category.GAME_CONTROLLER ' +
        'duration=5']],
    ['cancelAccessoryDiscovery', ['accessory.protocol.BLUETOOTH'],
      ['cancelAccessoryDiscovery protocol=accessory.protocol.BLUETOOTH']],
    ['setLocalDeviceVisibility', ['accessory.protocol.BLUETOOTH', 3, 60],
      ['setLocalDeviceVisibility protocol=accessory.protocol.BLUETOOTH']],
    ['startAccessoryAutopair', ['accessory.protocol.USB', 'accessory.category.TOY', -1],
      ['startAccessoryAutopair protocol=accessory.protocol.USB category=accessory.category.TOY duration=4294967295']],
    ['cancelAccessoryAutopair', ['accessory.protocol.USB'], ['cancelAccessoryAutopair protocol=accessory.protocol.USB']],
    ['pairAccessory', ['gp-0002'], ['pairAccessory accessory=gp-0002'], 'pairAccessory accessory=gp-0002 status=1'],
    ['unpairAccessory', ['rc-0001'], ['unpairAccessory accessory=rc-0001'], 'unpairAccessory accessory=rc-0001 status=1'],
    ['connectAccessory', ['rc-0001'], ['connectAccessory accessory=rc-0001'],
      'connectAccessory accessory=rc-0001 status=1'],
    ['disconnectAccessory', ['rc-0001'], ['disconnectAccessory accessory=rc-0001'],
      'disconnectAccessory accessory=rc-0001 status=1'],
    ['startAccessoryDfu', ['rc-0001', 'accessory.dfumode.MANUAL'],
      ['startAccessoryDfu accessory=rc-0001 dfuMode=accessory.dfumode.MANUAL'],
      'startAccessoryDfu accessory=rc-0001 dfuMode=accessory.dfumode.MANUAL status=1'],
    ['sendAccessoryPairingResponse', ['gp-0002', { message: { variant: 'COMPARE', keydata: 'YES' } }],
      ['sendAccessoryPairingResponse to accessory=gp-0002 response={"keydata":"XXX","variant":"COMPARE"}'],
      'sendAccessoryPairingResponse to accessory=gp-0002 status=1'],
    ['getAccessoryList', ['accessory.listtype.PAIRED'], ['getAccessoryList listType=accessory.listtype.PAIRED']],
    ['getAccessoryInfo', ['rc-0001', true, ['batteryLevel']],
      ['getAccessoryInfo accessory=rc-0001 needExtraInfo=Yes with 1 keys']],
    ['getAccessoryConfiguration', ['rc-0001'], ['getAccessoryConfiguration accessory=rc-0001']],
  ];
  for (const [method, args, requestLines, outcome = `${method} status=1`] of CASES) {
    assert.deepEqual(await mod[method](...args), { status: 1 }, method);
    assert.deepEqual(log.tagged(), [
      ...requestLines.map((line) => `INFO\t${M}${line}`),
      notInitialized(method),
      `INFO\t${M}${outcome}`,
    ], method);
  }
  assert.deepEqual(sim.journal(), []);
  assert.deepEqual(sim.counters(), NOTHING_HELD);
});
