// WebKitWebDriver for the benchmarks: one driver per data folder, and
// sessions that start the Pelio binary (or another WebKitGTK browser).
import { spawn } from 'node:child_process';
import { remote } from 'webdriverio';

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

export async function startDriver(home, env = {}) {
  const port = 4000 + Math.floor(Math.random() * 2000);
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: 'ignore',
    env: { ...process.env, PELIO_HOME: home, ...env },
  });
  let ready = false;
  for (let i = 0; i < 150 && !ready; i++) {
    try {
      ready = (await fetch(`http://127.0.0.1:${port}/status`)).ok;
    } catch {}
    if (!ready) await new Promise((r) => setTimeout(r, 100));
  }
  if (!ready) {
    driver.kill();
    throw new Error('WebKitWebDriver did not start');
  }
  return {
    session(args = [], binary = process.env.PELIO_BINARY, browserName = 'Pelio') {
      return remote({
        hostname: '127.0.0.1', port, logLevel: 'error',
        capabilities: {
          browserName, 'wdio:enforceWebDriverClassic': true,
          'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
        },
      });
    },
    stop: () => driver.kill(),
  };
}

export const pageReady = () => typeof window.loadFile === 'function' && !!window.PelioNative;

/** Milliseconds from `since` until `check` holds in the page. */
export async function timeUntil(browser, check, since) {
  await browser.waitUntil(() => browser.execute(check), { timeout: 120_000, interval: 5 });
  return performance.now() - since;
}
