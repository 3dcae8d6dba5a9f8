import {
  pelioCloudConnect,
  pelioCloudDisconnect,
  pelioCloudRefreshUI,
  pelioCloudScheduleSync,
  pelioCloudSyncNow,
  startCloudSync,
} from './cloud-sync';

declare global {
  interface Window {
    pelioCloudConnect?: (key: string) => Promise<void>;
    pelioCloudDisconnect?: (key?: string) => Promise<void>;
    pelioCloudSyncNow?: () => Promise<void>;
    pelioCloudScheduleSync?: () => void;
    pelioCloudRefreshUI?: () => void;
  }
}

/** Installed after every other feature: it only needs the bridge, the backup merge hook and the backup view. */
export const order = 90;

export function install(): void {
  window.pelioCloudConnect = pelioCloudConnect;
  window.pelioCloudDisconnect = pelioCloudDisconnect;
  window.pelioCloudSyncNow = pelioCloudSyncNow;
  window.pelioCloudScheduleSync = pelioCloudScheduleSync;
  window.pelioCloudRefreshUI = () => void pelioCloudRefreshUI();
  void startCloudSync().catch((error) => console.error('[cloudsync] start failed:', error));
}
