'use strict';
// Measures, in one process, the bridge (the test module loaded through the host stand-in)
// against the reference addon doing the same work, and prints each pair's ratio.
//   VANTORSCRIPT_HOST, VANTORSCRIPT_MODULE: the host stand-in and the test module's library
//   BENCH_REFERENCE: the reference addon
const { performance } = require('node:perf_hooks');

function load(path) {
  const module = { exports: {} };
  process.dlopen(module, path);
  return module.exports;
}

const testModule = load(process.env.VANTORSCRIPT_HOST);
const reference = load(process.env.BENCH_REFERENCE);
// The jobs under the reference's names.
const bridge = {
  call: testModule.countBytes,
  status: testModule.status,
  setCallback: testModule.setCallback,
  clearCallback: testModule.clearCallback,
  post: testModule.emit,
};

// Nanoseconds per operation of `run(count)`, the best of `rounds` after a warm-up.
async function measure(run, count, rounds = 5) {
  await run(Math.ceil(count / 10));
  let best = Infinity;
  for (let round = 0; round < rounds; ++round) {
    const start = performance.now();
    await run(count);
    best = Math.min(best, ((performance.now() - start) * 1e6) / count);
  }
  return best;
}

function callLoop(mod) {
  return (count) => {
    let sum = 0;
    for (let i = 0; i < count; ++i) sum += mod.call('accessory', 'bluetooth', i & 7);
    if (sum < 0) throw new Error('unreachable');
  };
}

function promiseLoop(mod) {
  return async (count) => {
    for (let i = 0; i < count; ++i) {
      const { status } = await mod.status();
      if (status !== 0) throw new Error(`status ${status}`);
    }
  };
}

const THREADS = 8;
function eventRun(mod) {
  return (count) => new Promise((resolve) => {
    let received = 0;
    mod.setCallback(() => {
      if (++received === count) {
        mod.clearCallback();
        resolve();
      }
    });
    mod.post(THREADS, count / THREADS);
  });
}

async function main() {
  const pairs = [
    ['call (string, string, int) -> int', callLoop, 1_000_000],
    ['promise resolved with {status: 0}, awaited', promiseLoop, 20_000],
    [`events from ${THREADS} native threads to a callback`, eventRun, 200_000],
  ];
  // The bridge writes a debug line per callback result; production runs above debug.
  testModule.setLogLevel(1);
  console.log(`node ${process.version}; ns per operation, best of 5`);
  console.log('job'.padEnd(48) + 'bridge'.padStart(10) + 'reference'.padStart(12) + 'ratio'.padStart(9));
  for (const [name, job, count] of pairs) {
    const ours = await measure(job(bridge), count);
    const theirs = await measure(job(reference), count);
    console.log(name.padEnd(48) + ours.toFixed(1).padStart(10) + theirs.toFixed(1).padStart(12) +
      (ours / theirs).toFixed(2).padStart(9));
  }
}

main();
