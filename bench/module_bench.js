'use strict';
// The accessory module's whole path, measured against the bridge's own figure for the same
// work, as ratios:
//   - events per second from the stand-in service's notifier threads through the client and
//     the module to the JavaScript function, against native threads posting plain events
//     through the bridge (the bridge's test module);
//   - latency of one event, median and p99, against one plain event posted by a new thread;
//   - getAccessoryInfo with all extras, against a promise resolved with {status: 0};
// and resident memory before and after 10,000 initialize/deinitialize cycles.
// This process measures the module (VANTORSCRIPT_MODULE: the product, VANTORSCRIPT_PRELOAD:
// the service, CONNECTIVITY_CONTROL: its control); it runs itself again with
// BENCH_BRIDGE_MODULE as the module for the bridge's figures. OZMI_STUB_LOG_RECORDS=0 keeps the
// framework stand-in from holding every log line in memory.
const { performance } = require('node:perf_hooks');
const { spawnSync } = require('node:child_process');

const EVENTS = 20_000;
const ROUNDS = 2_000;
const CYCLES = 10_000;
const IDENTITIES = ['rc-0001', 'gp-0002', 'kb-0004', 'ph-0005'];  // four accessories, four notifier threads

function load(path) {
  const m = { exports: {} };
  process.dlopen(m, path);
  return m.exports;
}

// Resolves when `count` events have arrived at the function that `arm` installs; `post`
// sends them. Answers the milliseconds from the first post to the last arrival.
function burst(arm, post, count) {
  return new Promise((resolve) => {
    let received = 0;
    let start;
    arm(() => {
      if (++received === count) resolve(performance.now() - start);
    });
    start = performance.now();
    post(count);
  });
}

// Microseconds of `rounds` single events, each posted after the one before arrived.
async function pingPong(arm, postOne, rounds) {
  let arrived;
  arm(() => arrived());
  const latencies = [];
  for (let i = 0; i < rounds; ++i) {
    const start = performance.now();
    await new Promise((resolve) => {
      arrived = resolve;
      postOne(i);
    });
    latencies.push((performance.now() - start) * 1000);
  }
  latencies.sort((a, b) => a - b);
  return { median: latencies[Math.floor(rounds / 2)], p99: latencies[Math.floor(rounds * 0.99)] };
}

async function microsPerCall(call, rounds) {
  for (let i = 0; i < rounds / 10; ++i) await call();
  const start = performance.now();
  for (let i = 0; i < rounds; ++i) await call();
  return ((performance.now() - start) * 1000) / rounds;
}

async function bridgeFigures() {
  const mod = load(process.env.VANTORSCRIPT_HOST);
  mod.setLogLevel(1);
  const arm = (fn) => mod.setCallback(fn);
  const eventsMs = await burst(arm, (count) => mod.emit(IDENTITIES.length, count / IDENTITIES.length), EVENTS);
  const latency = await pingPong(arm, () => mod.emit(1, 1), ROUNDS);
  mod.clearCallback();
  const promiseUs = await microsPerCall(() => mod.status(), ROUNDS);
  return { eventsPerSecond: (EVENTS / eventsMs) * 1000, latency, callUs: promiseUs };
}

async function moduleFigures() {
  const sim = load(process.env.CONNECTIVITY_CONTROL);
  const mod = load(process.env.VANTORSCRIPT_HOST);
  sim.install({ testClock: false });
  let handler = () => {};
  if (mod.initialize((event) => handler(event)) !== 0) throw new Error('initialize failed');
  const arm = (fn) => { handler = fn; };
  const emit = (i) => sim.emit({
    kind: 'connectionState', identity: IDENTITIES[i % IDENTITIES.length], text: i % 2 ? 'CONNECTED' : 'CONNECTING',
  });
  const eventsMs = await burst(arm, (count) => { for (let i = 0; i < count; ++i) emit(i); }, EVENTS);
  const latency = await pingPong(arm, emit, ROUNDS);
  const infoUs = await microsPerCall(async () => {
    const { status } = await mod.getAccessoryInfo('rc-0001', true, []);
    if (status !== 0) throw new Error(`getAccessoryInfo: status ${status}`);
  }, ROUNDS);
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
  return { eventsPerSecond: (EVENTS / eventsMs) * 1000, latency, callUs: infoUs, rssBefore, rssAfter };
}

function row(name, ours, theirs, unit) {
  console.log(name.padEnd(44) + ours.toFixed(1).padStart(12) + theirs.toFixed(1).padStart(12) + `  ${unit}`.padEnd(12) +
    (ours / theirs).toFixed(2).padStart(8));
}

async function main() {
  if (process.env.BENCH_ROLE === 'bridge') {
    console.log(JSON.stringify(await bridgeFigures()));
    return;
  }
  const ours = await moduleFigures();
  const child = spawnSync(process.execPath, [__filename], {
    env: { ...process.env, BENCH_ROLE: 'bridge', VANTORSCRIPT_MODULE: process.env.BENCH_BRIDGE_MODULE,
      VANTORSCRIPT_PRELOAD: '' },
    encoding: 'utf8',
  });
  if (child.status !== 0) throw new Error(`the bridge's run failed: ${child.stderr}`);
  const theirs = JSON.parse(child.stdout);
  console.log(`node ${process.version}; ${EVENTS} events, ${ROUNDS} rounds`);
  console.log('job'.padEnd(44) + 'module'.padStart(12) + 'bridge'.padStart(12) + '  unit'.padEnd(12) +
    'ratio'.padStart(8));
  row('events, service threads -> JS function', ours.eventsPerSecond, theirs.eventsPerSecond, 'per s');
  row('one event, median latency', ours.latency.median, theirs.latency.median, 'us');
  row('one event, p99 latency', ours.latency.p99, theirs.latency.p99, 'us');
  row('getAccessoryInfo, all extras (vs a promise)', ours.callUs, theirs.callUs, 'us');
  const mib = (bytes) => (bytes / 1048576).toFixed(1);
  const growth = ours.rssAfter - ours.rssBefore;
  console.log(`resident memory around ${CYCLES} initialize/deinitialize cycles: ${mib(ours.rssBefore)} MiB before, ` +
    `${mib(ours.rssAfter)} MiB after (${growth < 0 ? '' : '+'}${mib(growth)} MiB)`);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
