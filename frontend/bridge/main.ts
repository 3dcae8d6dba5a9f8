// The native bridge, loaded before every other script of the page.
import { installBeforeClose } from './before-close';
import { installEventDispatcher } from './events';
import { createFetchRouter } from './fetch-router';
import { hostFetch } from './host-fetch';
import { hasHostChannel } from './invoke';
import { createPelioNative } from './native';
import { installSettingsMirror, preloadSettings } from './settings-mirror';
import { setUpOpenWith, watchDrops } from './delivery';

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
