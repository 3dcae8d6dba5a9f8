// The native bridge, loaded before every other script of the page.
import { installBeforeClose } from './before-close';
import { installEventDispatcher } from './events';
import { createFetchRouter } from './fetch-router';
import { hostFetch } from './host-fetch';
import { hasHostChannel } from './invoke';
import { createPelioNative } from './native';
import { installSettingsMirror, preloadSettings } from './settings-mirror';
import { noStartupOpen, setUpOpenWith, watchDrops } from './delivery';

async function startBridge(): Promise<void> {
  if (!hasHostChannel()) {
    noStartupOpen();
    return;
  }
  installEventDispatcher();
  installBeforeClose();
  window.fetch = createFetchRouter(hostFetch);
  const native = createPelioNative();
  window.PelioNative = native;
  installSettingsMirror();
  native.preloadSettings = preloadSettings();
  await native.preloadSettings;
  await watchDrops();
  await setUpOpenWith();
}

// However the start went, whoever waits for the start-up file stops waiting.
void startBridge()
  .catch((error) => console.error('bridge start failed:', error))
  .finally(noStartupOpen);
