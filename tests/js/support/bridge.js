'use strict';
// Loads the test module through the host stand-in and reads the bridge's log lines.
//
// VANTORSCRIPT_HOST names the host stand-in and VANTORSCRIPT_MODULE the library whose
// entry it calls (set by the CTest registration). The stand-in framework library appends
// every log record to OZMI_STUB_LOG_FILE; each test process gets its own file.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const BRIDGE_LOGGER = 'root.VantorScript.TurboModule';

function freshLogFile() {
  return path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'bridge-log-')), 'log.txt');
}

if (!process.env.OZMI_STUB_LOG_FILE) process.env.OZMI_STUB_LOG_FILE = freshLogFile();
const logFile = process.env.OZMI_STUB_LOG_FILE;

function hostPath() {
  const host = process.env.VANTORSCRIPT_HOST;
  if (!host) throw new Error('VANTORSCRIPT_HOST is not set');
  return host;
}

// The module's exports for this environment (main thread or worker).
function loadModule() {
  const module = { exports: {} };
  process.dlopen(module, hostPath());
  return module.exports;
}

// The stand-in service's control (CONNECTIVITY_CONTROL names connectivity_control.node).
function loadControl() {
  const control = { exports: {} };
  process.dlopen(control, process.env.CONNECTIVITY_CONTROL);
  return control.exports;
}

// The bridge's lines as "LEVEL\tmessage", with the line number of failure reports
// replaced by N: "(File.cpp:N) - ...".
function bridgeLines(file = logFile) {
  let text = '';
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (e) {
    if (e.code !== 'ENOENT') throw e;
  }
  return text
    .split('\n')
    .filter((line) => line.startsWith(BRIDGE_LOGGER + '\t'))
    .map((line) => line.slice(BRIDGE_LOGGER.length + 1).replace(/^(\w+\t\([^:()]+):\d+\) - /, '$1:N) - '));
}

// Lines written since the cursor was made or last taken.
class LogCursor {
  constructor() {
    this.start = bridgeLines().length;
  }

  take() {
    const lines = bridgeLines();
    const taken = lines.slice(this.start);
    this.start = lines.length;
    return taken;
  }

  // Waits until `count` lines are there (at most `ms` milliseconds), then takes them all.
  async takeAtLeast(count, ms = 5000) {
    const deadline = Date.now() + ms;
    while (bridgeLines().length - this.start < count && Date.now() < deadline) await delay(10);
    return this.take();
  }
}

function delay(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Runs `code` in a child node process, where this file is `bridge`, with the node options
// `nodeArgs` and the variables `env` added to this process's environment; the child is
// killed after `timeout` milliseconds. Returns {status, signal, stdout, stderr, lines}:
// lines are the child's bridge log lines.
function runChild(code, { nodeArgs = [], env = {}, timeout = 60000 } = {}) {
  const childLog = freshLogFile();
  const prelude = `const bridge = require(${JSON.stringify(__filename)});\n`;
  const result = spawnSync(process.execPath, [...nodeArgs, '-e', prelude + code], {
    env: { ...process.env, ...env, OZMI_STUB_LOG_FILE: childLog },
    encoding: 'utf8',
    timeout,
  });
  const { status, signal, stdout, stderr } = result;
  return { status, signal, stdout, stderr, lines: bridgeLines(childLog) };
}

// Names of the native parameter types in mismatch reports.
const STRING = 'std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >';
const TYPES = {
  string: STRING,
  int: 'int',
  bool: 'bool',
  stringVector: `std::vector<${STRING}, std::allocator<${STRING} > >`,
  object: 'com::tarsil::vantor::turbomodule::JSObject',
  callback: 'com::tarsil::vantor::turbomodule::Callback',
};

module.exports = { loadModule, loadControl, hostPath, LogCursor, bridgeLines, delay, runChild, TYPES };
