// The native bridge, loaded before every other script of the page.
import { installBeforeClose } from './bridge/before-close';
import { installEventDispatcher } from './bridge/events';
import { createFetchRouter } from './bridge/fetch-router';
import { hostFetch } from './bridge/host-fetch';
import { hasHostChannel } from './bridge/invoke';
import { createPelioNative } from './bridge/native';
import { installSettingsMirror, preloadSettings } from './bridge/settings-mirror';
import { setUpOpenWith, watchDrops } from './bridge/delivery';

async function startBridge(): Promise<void> {
  if (!hasHostChannel()) return;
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

void startBridge();
