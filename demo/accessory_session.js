'use strict';
// A whole accessory session with the module "QuorClientTurboModule", written as an application
// uses it: the versions, initialize with an event function, the paired accessories, a
// discovery, pairing a headset by answering its pairing request, connecting it, its
// information and configuration, an information update, a firmware update, disconnect,
// unpair and deinitialize. Each step prints its call, its status with its name (and why, when
// a step expects a failure) and the events it caused, as they happen. Exit code 0 when every
// step gave the status it expects, else 1.
//
// Environment (scripts/demo.sh sets it):
//   VANTORSCRIPT_HOST     the JavaScript runtime's module host (vantorscript_host.node); it
//                         links the library named by VANTORSCRIPT_MODULE and its platform
//                         libraries listed in VANTORSCRIPT_PRELOAD (the connectivity service)
//   CONNECTIVITY_CONTROL  the stand-in service's control, used once: to make the headset
//                         report a new battery level, as a real one does by itself

// ---- The module.

function loadAccessoryModule() {
  const host = { exports: {} };
  process.dlopen(host, process.env.VANTORSCRIPT_HOST);
  return host.exports;
}

const accessories = loadAccessoryModule();

const EVENT = {
  DISCOVERED: 'accessory.event.ACCESSORY_DISCOVERED',
  DISCOVERY_STATE: 'accessory.event.DISCOVERY_STATE_CHANGED',
  AUTOPAIRED: 'accessory.event.ACCESSORY_AUTOPAIRED',
  AUTOPAIR_STATE: 'accessory.event.AUTOPAIR_STATE_CHANGED',
  PAIRING_REQUEST: 'accessory.event.PAIRING_REQUEST_RECEIVED',
  PAIR_STATE: 'accessory.event.PAIR_STATE_CHANGED',
  CONNECT_STATE: 'accessory.event.CONNECT_STATE_CHANGED',
  INFO_UPDATED: 'accessory.event.ACCESSORY_INFO_UPDATED',
  DFU_STATE: 'accessory.event.DFU_STATE_CHANGED',
};

// The states events carry, by event.
const STATES = {
  [EVENT.DISCOVERY_STATE]: ['UNKNOWN', 'STARTED', 'STOPPED', 'ABORTED'],
  [EVENT.AUTOPAIR_STATE]: ['UNKNOWN', 'STARTED', 'STOPPED', 'ABORTED', 'PAIRED'],
  [EVENT.PAIR_STATE]: ['UNKNOWN', 'PAIRED', 'UNPAIRED', 'PAIRING', 'UNPAIRING', 'PAIRING_ABORTED',
    'UNPAIRING_ABORTED'],
  [EVENT.CONNECT_STATE]: ['UNKNOWN', 'CONNECTED', 'DISCONNECTED', 'CONNECTING', 'DISCONNECTING',
    'CONNECTING_ABORTED', 'DISCONNECTING_ABORTED'],
  [EVENT.DFU_STATE]: ['UNKNOWN', 'UPDATED', 'FAILED', 'STARTED', 'ABORTED', 'REJECTED', 'REQUESTED'],
};

// The statuses that promises resolve with ({"status": n}).
const STATUS = {
  0: 'SUCCESS', 1: 'FAILURE', 2: 'TIMEOUT', 4: 'INVALID_ARGUMENT', 6: 'BUSY', 7: 'OUT_OF_MEMORY', 8: 'OUT_OF_RESOURCES',
  9: 'NOT_FOUND', 10: 'NOT_SUPPORTED', 11: 'SECURITY', 12: 'SERVER_DISCONNECTED', 14: 'IO', 15: 'TRY_AGAIN',
};
const BUSY = 6;
const TRY_AGAIN = 15;

const BLUETOOTH = 'accessory.protocol.BLUETOOTH';
const ANY_CATEGORY = 'accessory.category.ANY';
const PAIRED_LIST = 'accessory.listtype.PAIRED';
const MANUAL_UPDATE = 'accessory.dfumode.MANUAL';
const HEADSET = 'hs-0003-a-very-long-identity-string';

// ---- The session's log.

const start = Date.now();
let failedSteps = 0;

function say(text) {
  console.log(`${((Date.now() - start) / 1000).toFixed(3).padStart(7)} s  ${text}`);
}

const shortName = (name) => name.slice(name.lastIndexOf('.') + 1);
const statusText = (status) => `status ${status} ${STATUS[status] ?? '(no name)'}`;

function describeAccessory(basics) {
  return `${basics.identity} ${JSON.stringify(basics.name)} (${shortName(basics.protocol)}, ` +
    `${shortName(basics.category)})`;
}

// An accessory in full where it first shows up, by its identity elsewhere.
function describeEvent(event) {
  const parts = [shortName(event.dispatch)];
  if (event.basics) {
    parts.push(event.dispatch === EVENT.DISCOVERED || event.dispatch === EVENT.AUTOPAIRED
      ? describeAccessory(event.basics) : event.basics.identity);
  }
  if ('state' in event) parts.push(`state ${STATES[event.dispatch]?.[event.state] ?? event.state}`);
  if (event.message) parts.push(`request ${JSON.stringify(event.message)}`);
  if ('extras' in event) parts.push(`extras ${JSON.stringify(event.extras)}`);
  return parts.join('  ');
}

// ---- Events: printed as they arrive; a step may wait for the one it expects.

const waiting = [];

function onAccessoryEvent(event) {
  say(`   event  ${describeEvent(event)}`);
  for (const waiter of [...waiting]) {
    if (waiter.wanted(event)) {
      waiting.splice(waiting.indexOf(waiter), 1);
      waiter.resolve(event);
    }
  }
}

// The next event for which wanted(event) holds; null (a failed step) after `seconds`.
// cancel() stops the wait without a failure.
function nextEvent(what, wanted, seconds = 10) {
  let cancel;
  const event = new Promise((resolve) => {
    const stop = () => {
      clearTimeout(timer);
      if (waiting.includes(waiter)) waiting.splice(waiting.indexOf(waiter), 1);
    };
    const waiter = {
      wanted,
      resolve: (found) => {
        stop();
        resolve(found);
      },
    };
    const timer = setTimeout(() => {
      stop();
      say(`   !! no ${what} within ${seconds} s`);
      failedSteps += 1;
      resolve(null);
    }, seconds * 1000);
    cancel = () => {
      stop();
      resolve(null);
    };
    waiting.push(waiter);
  });
  event.cancel = cancel;
  return event;
}

const stateEvent = (dispatch, identity, state) => (event) =>
  event.dispatch === dispatch && (identity === null || event.basics.identity === identity) &&
  STATES[dispatch][event.state] === state;

// Runs one call of the module and checks its status; answers what the call answered. A
// service that is busy (an accessory still finishing its last change) or asks to try again
// gets the call again a little later, up to five times. `expected` is the status the step
// expects, `why` says why when that is not success; `note` follows the status line.
async function step(call, run, { expected = 0, why = '', note = '' } = {}) {
  say(`${call}`);
  let answer = await run();
  for (let attempt = 1; attempt <= 5 && [BUSY, TRY_AGAIN].includes(answer.status) && expected === 0; ++attempt) {
    say(`   ${statusText(answer.status)}: trying again`);
    await new Promise((resolve) => setTimeout(resolve, 100));
    answer = await run();
  }
  const status = typeof answer === 'number' ? answer : answer.status;
  if (status !== expected) {
    say(`   !! ${statusText(status)}, expected ${statusText(expected)}`);
    failedSteps += 1;
  } else if (expected !== 0) {
    say(`   ${statusText(status)}, as expected: ${why}`);
  } else {
    say(`   ${statusText(status)}`);
  }
  if (note && status === expected) say(`   ${note}`);
  return answer;
}

// A call whose outcome arrives as an event (made with nextEvent before the call, so that it
// cannot be missed): waits for the event, unless the call failed.
async function stepThenEvent(call, run, outcome, note = '') {
  const answer = await step(call, run, { note });
  if (answer.status !== 0) outcome.cancel();
  return outcome;
}

// A value of the accessory information as a person reads it: the connection state by its
// name, the timestamps (seconds since 1970) as dates.
function describeExtra(key, value) {
  const text = JSON.stringify(value);
  if (key === 'connectionState') return `${text} (${STATES[EVENT.CONNECT_STATE][value] ?? 'no name'})`;
  if (key.startsWith('timestamp') && typeof value === 'number') {
    if (value === 0) return `${text} (none)`;
    return `${text} (${new Date(value * 1000).toISOString().replace('T', ' ').slice(0, 19)} UTC)`;
  }
  return text;
}

// ---- The stand-in service's side: a battery level reported by the headset.

function headsetReportsBatteryLevel(level) {
  const control = { exports: {} };
  process.dlopen(control, process.env.CONNECTIVITY_CONTROL);
  control.exports.emit({ kind: 'batteryLevel', identity: HEADSET, number: level });
}

// ---- The session.

async function session() {
  say(`QuorClientTurboModule ${accessories.getMajorVersion()}.${accessories.getMinorVersion()}.` +
      `${accessories.getPatchVersion()}: an accessory session`);

  await step('initialize(onAccessoryEvent)', () => accessories.initialize(onAccessoryEvent));

  const paired = await step(`getAccessoryList("${PAIRED_LIST}")`, () => accessories.getAccessoryList(PAIRED_LIST));
  for (const accessory of paired.response ?? []) say(`   paired ${describeAccessory(accessory)}`);

  await stepThenEvent(`startAccessoryDiscovery("${BLUETOOTH}", "${ANY_CATEGORY}", 3)`,
    () => accessories.startAccessoryDiscovery(BLUETOOTH, ANY_CATEGORY, 3),
    nextEvent('end of the discovery', stateEvent(EVENT.DISCOVERY_STATE, null, 'STOPPED')),
    'the discovery runs for 3 s: what it finds arrives as events, then it stops by itself');

  const pairedNow = nextEvent('pairing', stateEvent(EVENT.PAIR_STATE, HEADSET, 'PAIRED'));
  const request = await stepThenEvent(`pairAccessory("${HEADSET}")`, () => accessories.pairAccessory(HEADSET),
    nextEvent('pairing request', (event) => event.dispatch === EVENT.PAIRING_REQUEST &&
      event.basics.identity === HEADSET));
  if (request) {
    // The request names how the user confirms the pairing: here the headset displays a key,
    // the user checks that the screen shows the same, and the answer carries it back.
    const answer = { message: { variant: request.message.variant, keydata: request.message.keydata } };
    say(`   the headset shows the key ${request.message.keydata} (${request.message.variant}): the user sees the ` +
      'same key on the screen, so the answer carries it back');
    await stepThenEvent(`sendAccessoryPairingResponse("${HEADSET}", ${JSON.stringify(answer)})`,
      () => accessories.sendAccessoryPairingResponse(HEADSET, answer), pairedNow);
  } else {
    pairedNow.cancel();
  }

  await stepThenEvent(`connectAccessory("${HEADSET}")`, () => accessories.connectAccessory(HEADSET),
    nextEvent('connection', stateEvent(EVENT.CONNECT_STATE, HEADSET, 'CONNECTED')));

  const info = await step(`getAccessoryInfo("${HEADSET}", true, [])`,
    () => accessories.getAccessoryInfo(HEADSET, true, []));
  if (info.response) {
    say(`   basics ${describeAccessory(info.response.basics)}`);
    for (const [key, value] of Object.entries(info.response.extras)) {
      say(`   ${key.padEnd(22)} ${describeExtra(key, value)}`);
    }
  }

  // A headset offers no configuration; the living-room remote does.
  await step(`getAccessoryConfiguration("${HEADSET}")`, () => accessories.getAccessoryConfiguration(HEADSET),
    { expected: 1, why: 'the headset has no configuration at all (the remote control below has one)' });
  const configuration = await step('getAccessoryConfiguration("rc-0001")',
    () => accessories.getAccessoryConfiguration('rc-0001'));
  if (configuration.response) say(`   configuration ${JSON.stringify(configuration.response)}`);

  say('the headset reports its battery level: 41 % (here the stand-in service is told to; a real headset does it ' +
    'by itself)');
  const updated = nextEvent('information update', (event) => event.dispatch === EVENT.INFO_UPDATED);
  headsetReportsBatteryLevel(41);
  await updated;

  await stepThenEvent(`startAccessoryDfu("${HEADSET}", "${MANUAL_UPDATE}")`,
    () => accessories.startAccessoryDfu(HEADSET, MANUAL_UPDATE),
    nextEvent('end of the firmware update', stateEvent(EVENT.DFU_STATE, HEADSET, 'UPDATED')),
    'the headset updates its firmware (about 2 s with the stand-in service): its end arrives as an event');

  await stepThenEvent(`disconnectAccessory("${HEADSET}")`, () => accessories.disconnectAccessory(HEADSET),
    nextEvent('disconnection', stateEvent(EVENT.CONNECT_STATE, HEADSET, 'DISCONNECTED')));

  await stepThenEvent(`unpairAccessory("${HEADSET}")`, () => accessories.unpairAccessory(HEADSET),
    nextEvent('unpairing', stateEvent(EVENT.PAIR_STATE, HEADSET, 'UNPAIRED')));

  await step('deinitialize()', () => accessories.deinitialize());
  say(failedSteps === 0 ? 'session complete' : `session complete; ${failedSteps} step(s) failed`);
  if (process.env.OZMI_STUB_LOG_FILE) say(`the module's own log lines: ${process.env.OZMI_STUB_LOG_FILE}`);
  process.exitCode = failedSteps === 0 ? 0 : 1;
}

session().catch((error) => {
  say(`!! ${error.stack}`);
  process.exitCode = 1;
  accessories.deinitialize();
});
