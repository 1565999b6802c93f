'use strict';
// The accessory module's whole path, each figure beside its design floor measured in the same
// run, the ratio first:
//   - events from the stand-in service's four notifier threads through the client and the
//     module to the JavaScript function (rate, CPU per event, median and p99 latency), against
//     native threads that, per event, start a thread with std::async, make one thread-safe-
//     function call from it and join it (a single event: from the JavaScript thread);
//   - getAccessoryInfo with all extras, against a promise settled through a thread-safe
//     function of its own;
//   - getAccessoryList of 8, 100, 1,000 and 10,000 accessories, against the same documents
//     built without the module (JSON.parse of their text), with the cost per accessory;
// and resident memory before and after 10,000 initialize/deinitialize cycles.
// VANTORSCRIPT_MODULE: the product, VANTORSCRIPT_PRELOAD: the service, CONNECTIVITY_CONTROL:
// its control, BENCH_REFERENCE: the floors. OZMI_STUB_LOG_RECORDS=0 and
// OZMI_STUB_CALL_RECORDS=0 keep the framework stand-in from holding its records in memory.
const { performance } = require('node:perf_hooks');

const EVENTS = 20_000;
const ROUNDS = 2_000;
const CYCLES = 10_000;
const LIST_SIZES = [8, 100, 1_000, 10_000];
const IDENTITIES = ['rc-0001', 'gp-0002', 'kb-0004', 'ph-0005'];  // four accessories, four notifier threads

function load(path) {
  const m = { exports: {} };
  process.dlopen(m, path);
  return m.exports;
}

const cpuMicros = () => {
  const { user, system } = process.cpuUsage();
  return user + system;
};

// Events per second and CPU microseconds per event of `count` events arriving at the
// function that `arm` installs; `post` sends them.
function burst(arm, post, count) {
  return new Promise((resolve) => {
    let received = 0;
    let start;
    let cpu;
    arm(() => {
      if (++received === count) {
        const ms = performance.now() - start;
        resolve({ perSecond: (count / ms) * 1000, cpuUs: (cpuMicros() - cpu) / count });
      }
    });
    cpu = cpuMicros();
    start = performance.now();
    post(count);
  });
}

// Median and p99 microseconds of single events, each posted after the one before arrived;
// the jobs take turns, so that each meets the same load of the machine. A job: {arm, post}.
async function pingPong(jobs, rounds) {
  const arrived = jobs.map(() => null);
  jobs.forEach((job, j) => job.arm(() => arrived[j]()));
  const latencies = jobs.map(() => []);
  for (let i = 0; i < rounds; ++i) {
    for (let j = 0; j < jobs.length; ++j) {
      const start = performance.now();
      await new Promise((resolve) => {
        arrived[j] = resolve;
        jobs[j].post(i);
      });
      latencies[j].push((performance.now() - start) * 1000);
    }
  }
  return latencies.map((l) => {
    l.sort((x, y) => x - y);
    return { median: l[Math.floor(rounds / 2)], p99: l[Math.floor(rounds * 0.99)] };
  });
}

// The best rate and the least CPU per event of three bursts of each job, the jobs taking
// turns. A job: {arm, post}.
async function bursts(jobs, count) {
  for (const job of jobs) await burst(job.arm, job.post, count / 10);
  const best = jobs.map(() => ({ perSecond: 0, cpuUs: Infinity }));
  for (let round = 0; round < 3; ++round) {
    for (let j = 0; j < jobs.length; ++j) {
      const r = await burst(jobs[j].arm, jobs[j].post, count);
      best[j].perSecond = Math.max(best[j].perSecond, r.perSecond);
      best[j].cpuUs = Math.min(best[j].cpuUs, r.cpuUs);
    }
  }
  return best;
}

async function microsPerCall(call, rounds) {
  for (let i = 0; i < rounds / 10; ++i) await call();
  const start = performance.now();
  for (let i = 0; i < rounds; ++i) await call();
  return ((performance.now() - start) * 1000) / rounds;
}

// Best of three, in milliseconds.
async function bestMs(job) {
  let best = Infinity;
  for (let round = 0; round < 3; ++round) {
    const start = performance.now();
    await job();
    best = Math.min(best, performance.now() - start);
  }
  return best;
}

// Events from the service's notifier threads to the JavaScript function, and the floor's.
async function events(sim, setHandler, ref) {
  const emit = (i) => sim.emit({
    kind: 'connectionState', identity: IDENTITIES[i % IDENTITIES.length], text: i % 2 ? 'CONNECTED' : 'CONNECTING',
  });
  const moduleJob = { arm: setHandler, post: (count) => { for (let i = 0; i < count; ++i) emit(i); } };
  let armed = false;
  const floorArm = (fn) => {
    if (armed) ref.clearCallback();
    armed = true;
    ref.setCallback(fn);
  };
  const floorJob = { arm: floorArm, post: (count) => ref.asyncPost(IDENTITIES.length, count / IDENTITIES.length) };
  const [moduleRate, floorRate] = await bursts([moduleJob, floorJob], EVENTS);
  const [moduleLatency, floorLatency] = await pingPong(
    [{ arm: setHandler, post: emit }, { arm: floorArm, post: () => ref.asyncPost(0, 1) }], ROUNDS);
  ref.clearCallback();
  return [{ ...moduleRate, latency: moduleLatency }, { ...floorRate, latency: floorLatency }];
}

// getAccessoryList of the paired accessories, grown to each size from the fixture's paired
// ones with copies of the first.
async function lists(sim, mod) {
  const LIST = 'accessory.listtype.PAIRED';
  const template = sim.findAccessory('rc-0001');
  let have = (await mod.getAccessoryList(LIST)).response.length;
  const rows = [];
  for (const size of LIST_SIZES) {
    for (; have < size; ++have) sim.putAccessory({ ...template, identity: `rc-copy-${have}` });
    let documents;
    const moduleMs = await bestMs(async () => {
      const { status, response } = await mod.getAccessoryList(LIST);
      if (status !== 0 || response.length !== size) throw new Error(`getAccessoryList: status ${status}`);
      documents = response;
    });
    const text = JSON.stringify(documents);
    const floorMs = await bestMs(async () => {
      if (JSON.parse(text).length !== size) throw new Error('unreachable');
    });
    rows.push({ size, moduleMs, floorMs });
  }
  return rows;
}

function row(name, ours, floor, unit) {
  console.log(name.padEnd(40) + (ours / floor).toFixed(2).padStart(8) + ours.toFixed(1).padStart(12) +
    floor.toFixed(1).padStart(12) + `  ${unit}`);
}

async function main() {
  const sim = load(process.env.CONNECTIVITY_CONTROL);
  const ref = load(process.env.BENCH_REFERENCE);
  const mod = load(process.env.VANTORSCRIPT_HOST);
  sim.install({ testClock: false });
  let handler = () => {};
  if (mod.initialize((event) => handler(event)) !== 0) throw new Error('initialize failed');
  const setHandler = (fn) => { handler = fn; };

  const [ours, floor] = await events(sim, setHandler, ref);
  const calls = [async () => {
    const { status } = await mod.getAccessoryInfo('rc-0001', true, []);
    if (status !== 0) throw new Error(`getAccessoryInfo: status ${status}`);
  }, async () => {
    const { status } = await ref.tsfnStatus();
    if (status !== 0) throw new Error(`status ${status}`);
  }];
  // The least of three turns each.
  const perCall = [Infinity, Infinity];
  for (let round = 0; round < 3; ++round) {
    for (let c = 0; c < calls.length; ++c) perCall[c] = Math.min(perCall[c], await microsPerCall(calls[c], ROUNDS));
  }
  const listRows = await lists(sim, mod);
  await mod.deinitialize();

  global.gc?.();
  const rssBefore = process.memoryUsage().rss;
  for (let i = 0; i < CYCLES; ++i) {
    if (mod.initialize(() => {}) !== 0) throw new Error(`initialize failed in cycle ${i}`);
    await mod.deinitialize();
    sim.clearJournal();  // the service's record of calls is the test's, not the module's
  }
  global.gc?.();
  const rssAfter = process.memoryUsage().rss;

  console.log(`node ${process.version}; ${EVENTS} events from ${IDENTITIES.length} service threads (rate, CPU: ` +
    `best of 3), ${ROUNDS} single events, module and floor taking turns`);
  console.log('job'.padEnd(40) + 'ratio'.padStart(8) + 'module'.padStart(12) + 'floor'.padStart(12) + '  unit');
  row('events -> JS function, rate', ours.perSecond, floor.perSecond, 'events/s');
  row('events -> JS function, CPU per event', ours.cpuUs, floor.cpuUs, 'us');
  row('one event, median latency', ours.latency.median, floor.latency.median, 'us');
  row('one event, p99 latency', ours.latency.p99, floor.latency.p99, 'us');
  row('getAccessoryInfo, all extras', perCall[0], perCall[1], 'us');
  for (const { size, moduleMs, floorMs } of listRows) {
    row(`getAccessoryList, ${size} accessories`, moduleMs, floorMs, 'ms');
  }
  console.log('floors: events: std::async + join + one thread-safe-function call per event; promise: a ' +
    'thread-safe function per promise; lists: JSON.parse of the same documents');
  console.log('getAccessoryList scaling: size, us per accessory, against 100 accessories');
  const perAccessory = (r) => (r.moduleMs * 1000) / r.size;
  const at100 = perAccessory(listRows.find((r) => r.size === 100));
  for (const r of listRows) {
    console.log(`  ${String(r.size).padStart(6)} ${perAccessory(r).toFixed(2).padStart(10)} us ` +
      `${(perAccessory(r) / at100).toFixed(2).padStart(8)}`);
  }
  const mib = (bytes) => (bytes / 1048576).toFixed(1);
  const growth = rssAfter - rssBefore;
  console.log(`resident memory around ${CYCLES} initialize/deinitialize cycles: ${mib(rssBefore)} MiB before, ` +
    `${mib(rssAfter)} MiB after (${growth < 0 ? '' : '+'}${mib(growth)} MiB)`);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
