import './bundle.css';
import { registerLoader } from '../reader/loaders';
import { registerHooks } from '../shared/hooks';
import { state } from '../shared/state';
import { registerActions } from '../shell/actions';
import { integratePelAnnotations } from './integrate';
import { exportPelBundle, loadPelBundle } from './pel-bundle';
import { takeHandedSandbox } from './sandbox';
import { removePelSandboxBanner, scheduleSandboxBanner } from './sandbox-banner';
import { closeShareModal, openShareModal } from './share-modal';
import type { ShareKind } from './share-text';
import { buildAppShareText, buildShareText, doShare, shareAppToBluesky, shareAppToClipboard, shareAppToWhatsApp, shareAppToX } from './sharing';

/** .pel bundles (export, open, the sender's annotations in a sandbox) and sharing. */
export function install(): void {
  registerLoader('pel', loadPelBundle);
  registerHooks({
    // An open drops the sandbox of an earlier bundle; the one handed to this open (with its source) stays.
    dropBundleSandbox: () => {
      takeHandedSandbox(Boolean(state._pendingPelSource));
      removePelSandboxBanner();
    },
    showBundleBanner: scheduleSandboxBanner,
  });
  registerActions({
    exportPelBundle: () => exportPelBundle(),
    integratePelAnnotations: () => integratePelAnnotations(),
    openShareModal: () => openShareModal(),
    closeShareModal: () => closeShareModal(),
    shareAppToX: () => shareAppToX(),
    shareAppToBluesky: () => shareAppToBluesky(),
    shareAppToWhatsApp: () => shareAppToWhatsApp(),
    shareAppToClipboard: () => shareAppToClipboard(),
    // The palette's share rows: a kind of text posted to X, or copied ("app" is the reader's own text).
    shareToX: (kind) => doShare('x', buildShareText((kind ?? 'progress') as ShareKind)),
    shareAsCopy: (kind) => doShare('copy', kind === 'app' ? buildAppShareText() : buildShareText((kind ?? 'stats') as ShareKind)),
  });
}
