'use strict';
// The accessory module loaded through the host stand-in (VANTORSCRIPT_MODULE names the
// product, VANTORSCRIPT_PRELOAD the stand-in service), the service's control
// (CONNECTIVITY_CONTROL) and what the tests read back: events and log lines.
const bridge = require('../support/bridge');

function loadControl() {
  const m = { exports: {} };
  process.dlopen(m, process.env.CONNECTIVITY_CONTROL);
  return m.exports;
}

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

module.exports = { ...bridge, loadControl, ModuleLog, EventRecorder, settle, NOTHING_HELD };
