'use strict';
// The accessory module loaded through the host stand-in (VANTORSCRIPT_MODULE names the
// product, VANTORSCRIPT_PRELOAD the stand-in service), the service's control
// (CONNECTIVITY_CONTROL) and what the tests read back: events and log lines.
const assert = require('node:assert/strict');
const { after } = require('node:test');
const bridge = require('../support/bridge');

// The module's and the client's lines: "LEVEL\t[Tag]text".
const TAGGED = /^\w+\t\[/;

class ModuleLog extends bridge.LogCursor {
  // The tagged lines written since the last take.
  tagged() {
    return this.take().filter((line) => TAGGED.test(line));
  }

  // The tagged lines of one tag.
  of(tag) {
    return this.tagged().filter((line) => line.includes(`\t[${tag}]`));
  }
}

// Records the events given to the function it hands to initialize.
class EventRecorder {
  constructor() {
    this.events = [];
    this.waiters = [];
    this.fn = (event) => {
      this.events.push(event);
      this.waiters = this.waiters.filter((waiter) => !waiter());
    };
  }

  // The events recorded since the last take.
  take() {
    const taken = this.events;
    this.events = [];
    return taken;
  }

  // Resolves with the events recorded once at least `count` are there; rejects after `ms`.
  waitFor(count, ms = 10000) {
    return new Promise((resolve, reject) => {
      const check = () => {
        if (this.events.length < count) return false;
        clearTimeout(timer);
        resolve(this.take());
        return true;
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((waiter) => waiter !== check);
        reject(new Error(`${this.events.length} of ${count} events arrived: ${JSON.stringify(this.events)}`));
      }, ms);
      if (!check()) this.waiters.push(check);
    });
  }
}

// Waits until the service has delivered every notification, then lets the JavaScript thread
// take what the module posted meanwhile.
async function settle(sim) {
  if (!(await sim.idle())) throw new Error('the service did not become idle');
  await bridge.delay(50);
}

const NOTHING_HELD = { objects: 0, subscriptions: 0, listenerReferences: 0, pendingNotifications: 0 };

// The service's errors and the statuses they give.
const SERVICE_FAILURES = [['Busy', 6], ['Fail', 1], ['NotFound', 9], ['OutOfResources', 8],
  ['ServerDisconnected', 12], ['TryAgain', 15], ['ConnectivityError', 1]];

// The "basics" of an accessory as JSON text, members in key order.
function basicsJson(category, identity, name, protocol) {
  return `{"category":"accessory.category.${category}","identity":${JSON.stringify(identity)},` +
    `"name":${JSON.stringify(name)},"protocol":"accessory.protocol.${protocol}"}`;
}
const REMOTE = basicsJson('REMOTE_CONTROLLER', 'rc-0001', 'Living Room Remote', 'BLUETOOTH');
const PAD = basicsJson('GAME_CONTROLLER', 'gp-0002', 'Player 1 Pad', 'BLUETOOTH');
const TOY = basicsJson('TOY', 'toy-0006', 'Bear; Toy:1', 'BLUETOOTH');

// Events as JSON text, members in key order.
const stateOnly = (event, state) => `{"dispatch":"accessory.event.${event}","state":${state}}`;
const withBasics = (event, basics) => `{"basics":${basics},"dispatch":"accessory.event.${event}"}`;
const withState = (event, basics, state) =>
  `{"basics":${basics},"dispatch":"accessory.event.${event}","state":${state}}`;
const texts = (events) => events.map((event) => JSON.stringify(event));

// The service's control, a log cursor and the module of this test file. After the file's
// tests the module gives its event function back, so that the process can end.
function moduleSession() {
  const sim = bridge.loadControl();
  const log = new ModuleLog();
  const mod = bridge.loadModule();
  after(() => mod.deinitialize());
  // A fresh service (test clock) and the module initialised: the recorder of its events.
  const initialized = (scenario = {}) => {
    sim.install({ testClock: true, ...scenario });
    const events = new EventRecorder();
    assert.equal(mod.initialize(events.fn), 0);
    log.take();
    return events;
  };
  return { sim, log, mod, initialized };
}

module.exports = {
  ...bridge, ModuleLog, EventRecorder, settle, moduleSession, basicsJson, NOTHING_HELD, SERVICE_FAILURES,
  REMOTE, PAD, TOY, stateOnly, withBasics, withState, texts,
};
