'use strict';
// A whole accessory session with the module "QuorClientTurboModule", written as an application
// uses it, with all 19 methods and all nine events: the versions, initialize with an event
// function, the paired accessories, a discovery cancelled once the headset is found, pairing
// the headset by answering its pairing request, visibility and an autopair (cancelled once
// the toy has paired by itself), connecting the headset, its information and configuration,
// an information update, a firmware update, disconnect, unpair and deinitialize. Each step
// prints its call, its status with its name (and why, when a step expects a failure) and the
// events it caused. Exit code 0 when every step gave the status and the events it expects,
// else 1 (a call that throws, a status other than the expected one, an event that does not
// come within 10 s); the session goes on after a failed step.
//
// Environment (scripts/demo.sh sets it):
//   VANTORSCRIPT_HOST     the JavaScript runtime's module host (vantorscript_host.node); it
//                         links the library named by VANTORSCRIPT_MODULE and its platform
//                         libraries listed in VANTORSCRIPT_PRELOAD (the connectivity service)
//   CONNECTIVITY_CONTROL  the stand-in service's control, used once: to make the headset
//                         report a new battery level, as a real one does by itself
//   QUOR_SIM_FAIL         (optional) calls the stand-in service fails; the session says so
//                         first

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
const TOY = 'toy-0006';

// ---- The session's log.

const start = Date.now();
let failedSteps = 0;

function say(text, at = Date.now()) {
  console.log(`${((at - start) / 1000).toFixed(3).padStart(7)} s  ${text}`);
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

// ---- Events: printed as they arrive; a step may wait for the ones it expects.

const waiting = [];

// While a call runs, the events it causes (they may arrive before its promise resolves) are
// kept here, with their times, and printed under its status line.
let held = null;

function sayHeld() {
  for (const line of held ?? []) say(...line);
  held = null;
}

function onAccessoryEvent(event) {
  const line = [`   event  ${describeEvent(event)}`, Date.now()];
  if (held) held.push(line);
  else say(...line);
  for (const waiter of [...waiting]) {
    if (waiter.wanted(event)) {
      waiting.splice(waiting.indexOf(waiter), 1);
      waiter.resolve(event);
    }
  }
}

// The next event for which wanted(event) holds; null after `seconds` (said at once), or
// at once on cancel().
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

// An event a step expects: `what` names it in the failure line.
const expect = (what, wanted) => ({ what, wanted });

const stateEvent = (dispatch, identity, state) => (event) =>
  event.dispatch === dispatch && (identity === null || event.basics.identity === identity) &&
  STATES[dispatch][event.state] === state;

const accessoryEvent = (dispatch, identity) => (event) =>
  event.dispatch === dispatch && event.basics.identity === identity;

const pause = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// The pause before each step, so that the session can be followed as it runs.
const PACE = 0.2;

// Runs one call of the module and checks its status, then waits for the events it expects
// (`events`, made with expect()) unless the status was not success. A service that is busy
// (an accessory still finishing its last change) or asks to try again gets the call again a
// little later, up to five times. `expected` is the status the step expects, `why` says why
// when that is not success; `note` follows the status line. A call that throws is a failed
// step, and so is one whose expected events do not all come within 10 s. Answers
// {ok, answer, events}: ok when the status was the expected one.
async function step(call, run, { expected = 0, why = '', note = '', events = [] } = {}) {
  await pause(PACE);
  say(`${call}`);
  const arriving = events.map(({ what, wanted }) => nextEvent(what, wanted));
  const stopWaiting = () => arriving.forEach((event) => event.cancel());
  let answer;
  held = [];
  try {
    answer = await run();
    for (let attempt = 1; attempt <= 5 && [BUSY, TRY_AGAIN].includes(answer.status) && expected === 0; ++attempt) {
      say(`   ${statusText(answer.status)}: trying again`);
      await pause(0.1);
      answer = await run();
    }
  } catch (error) {
    say(`   !! the call threw ${error.name}: ${error.message}; expected ${statusText(expected)}`);
    failedSteps += 1;
    sayHeld();
    stopWaiting();
    return { ok: false, answer: {}, events: [] };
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
  sayHeld();
  if (status !== 0) stopWaiting();
  const arrived = await Promise.all(arriving);
  if (status === 0 && expected === 0 && arrived.includes(null)) failedSteps += 1;
  return { ok: status === expected, answer, events: arrived };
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
  if (process.env.QUOR_SIM_FAIL) say(`the stand-in service fails calls as asked: QUOR_SIM_FAIL=${process.env.QUOR_SIM_FAIL}`);

  await step('initialize(onAccessoryEvent)', () => accessories.initialize(onAccessoryEvent));

  const paired = await step(`getAccessoryList("${PAIRED_LIST}")`, () => accessories.getAccessoryList(PAIRED_LIST));
  for (const accessory of paired.answer.response ?? []) say(`   paired ${describeAccessory(accessory)}`);

  // A discovery: accessories in range that can be found, as events, until it is cancelled.
  const discovery = await step(`startAccessoryDiscovery("${BLUETOOTH}", "${ANY_CATEGORY}", 30)`,
    () => accessories.startAccessoryDiscovery(BLUETOOTH, ANY_CATEGORY, 30), {
      events: [expect('start of the discovery', stateEvent(EVENT.DISCOVERY_STATE, null, 'STARTED'))],
      note: 'the discovery would run for 30 s: what it finds arrives as events (a batch a second)',
    });
  if (discovery.ok) {
    await pause(2.5);
    say('the user has found the headset and ends the search');
    await step(`cancelAccessoryDiscovery("${BLUETOOTH}")`, () => accessories.cancelAccessoryDiscovery(BLUETOOTH),
      { events: [expect('end of the discovery', stateEvent(EVENT.DISCOVERY_STATE, null, 'STOPPED'))] });
  }

  // Pairing the headset: it sends a pairing request, the application answers it.
  const pairing = await step(`pairAccessory("${HEADSET}")`, () => accessories.pairAccessory(HEADSET), {
    events: [expect('start of the pairing', stateEvent(EVENT.PAIR_STATE, HEADSET, 'PAIRING')),
      expect('pairing request', accessoryEvent(EVENT.PAIRING_REQUEST, HEADSET))],
  });
  const request = pairing.events[1];
  if (request) {
    // The request names how the user confirms the pairing: here the headset displays a key,
    // the user checks that the screen shows the same, and the answer carries it back.
    const answer = { message: { variant: request.message.variant, keydata: request.message.keydata } };
    say(`   the headset shows the key ${request.message.keydata} (${request.message.variant}): the user sees the ` +
      'same key on the screen, so the answer carries it back');
    await step(`sendAccessoryPairingResponse("${HEADSET}", ${JSON.stringify(answer)})`,
      () => accessories.sendAccessoryPairingResponse(HEADSET, answer),
      { events: [expect('pairing', stateEvent(EVENT.PAIR_STATE, HEADSET, 'PAIRED'))] });
  }

  // Autopair: while this device is visible, accessories made for it pair by themselves.
  await step(`setLocalDeviceVisibility("${BLUETOOTH}", 2, 60)`,
    () => accessories.setLocalDeviceVisibility(BLUETOOTH, 2, 60),
    { note: 'mode 2: this device is discoverable and connectable for 60 s (visibility sends no event)' });
  const autopair = await step(`startAccessoryAutopair("${BLUETOOTH}", "${ANY_CATEGORY}", 30)`,
    () => accessories.startAccessoryAutopair(BLUETOOTH, ANY_CATEGORY, 30), {
      events: [expect('start of the autopair', stateEvent(EVENT.AUTOPAIR_STATE, null, 'STARTED')),
        expect('start of the toy\'s pairing', stateEvent(EVENT.PAIR_STATE, TOY, 'PAIRING')),
        expect('toy\'s pairing', stateEvent(EVENT.PAIR_STATE, TOY, 'PAIRED')),
        expect('autopaired toy', accessoryEvent(EVENT.AUTOPAIRED, TOY))],
      note: 'autopair would run for 30 s: the toy in range, made for autopair, pairs by itself',
    });
  if (autopair.ok) {
    await step(`cancelAccessoryAutopair("${BLUETOOTH}")`, () => accessories.cancelAccessoryAutopair(BLUETOOTH),
      { events: [expect('end of the autopair', stateEvent(EVENT.AUTOPAIR_STATE, null, 'STOPPED'))] });
  }
  await step(`setLocalDeviceVisibility("${BLUETOOTH}", 0, 0)`, () => accessories.setLocalDeviceVisibility(BLUETOOTH, 0, 0),
    { note: 'mode 0: this device is no longer visible' });

  // The headset in use.
  await step(`connectAccessory("${HEADSET}")`, () => accessories.connectAccessory(HEADSET), {
    events: [expect('start of the connection', stateEvent(EVENT.CONNECT_STATE, HEADSET, 'CONNECTING')),
      expect('connection', stateEvent(EVENT.CONNECT_STATE, HEADSET, 'CONNECTED'))],
  });

  const info = await step(`getAccessoryInfo("${HEADSET}", true, [])`,
    () => accessories.getAccessoryInfo(HEADSET, true, []));
  if (info.answer.response) {
    say(`   basics ${describeAccessory(info.answer.response.basics)}`);
    for (const [key, value] of Object.entries(info.answer.response.extras)) {
      say(`   ${key.padEnd(22)} ${describeExtra(key, value)}`);
    }
  }

  // A headset offers no configuration; the living-room remote does.
  await step(`getAccessoryConfiguration("${HEADSET}")`, () => accessories.getAccessoryConfiguration(HEADSET),
    { expected: 1, why: 'the headset has no configuration at all (the remote control below has one)' });
  const configuration = await step('getAccessoryConfiguration("rc-0001")',
    () => accessories.getAccessoryConfiguration('rc-0001'));
  if (configuration.answer.response) say(`   configuration ${JSON.stringify(configuration.answer.response)}`);

  await pause(PACE);
  say('the headset reports its battery level: 41 % (here the stand-in service is told to; a real headset does it ' +
    'by itself)');
  const updated = nextEvent('information update', accessoryEvent(EVENT.INFO_UPDATED, HEADSET));
  headsetReportsBatteryLevel(41);
  if (!(await updated)) failedSteps += 1;

  await step(`startAccessoryDfu("${HEADSET}", "${MANUAL_UPDATE}")`,
    () => accessories.startAccessoryDfu(HEADSET, MANUAL_UPDATE), {
      events: [expect('start of the firmware update', stateEvent(EVENT.DFU_STATE, HEADSET, 'STARTED')),
        expect('end of the firmware update', stateEvent(EVENT.DFU_STATE, HEADSET, 'UPDATED'))],
      note: 'the headset updates its firmware (about 2 s with the stand-in service): its end arrives as an event',
    });

  await step(`disconnectAccessory("${HEADSET}")`, () => accessories.disconnectAccessory(HEADSET), {
    events: [expect('start of the disconnection', stateEvent(EVENT.CONNECT_STATE, HEADSET, 'DISCONNECTING')),
      expect('disconnection', stateEvent(EVENT.CONNECT_STATE, HEADSET, 'DISCONNECTED'))],
  });

  await step(`unpairAccessory("${HEADSET}")`, () => accessories.unpairAccessory(HEADSET), {
    events: [expect('start of the unpairing', stateEvent(EVENT.PAIR_STATE, HEADSET, 'UNPAIRING')),
      expect('unpairing', stateEvent(EVENT.PAIR_STATE, HEADSET, 'UNPAIRED'))],
  });

  await step('deinitialize()', () => accessories.deinitialize());
  if (process.env.OZMI_STUB_LOG_FILE) say(`the module's own log lines: ${process.env.OZMI_STUB_LOG_FILE}`);
  if (failedSteps === 0) {
    say('session complete');
  } else {
    say(`session FAILED: ${failedSteps} step(s) did not give what they expect (exit code 1)`);
  }
  process.exitCode = failedSteps === 0 ? 0 : 1;
}

session().catch((error) => {
  say(`!! ${error.stack}`);
  say('session FAILED (exit code 1)');
  process.exitCode = 1;
  accessories.deinitialize();
});
