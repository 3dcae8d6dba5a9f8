// The main front-end script: wires the frame, the open pipeline and the
// shared interface helpers, installs every feature, then runs the deferred
// start-up step.
import { openFileFromButton, openFileOfType } from './reader/open-buttons';
import { fitWidth, goToPage, nextPage, prevPage, toggleSpread, zoomIn, zoomOut } from './reader/navigation';
import { cancelOpen, loadFile } from './reader/open-pipeline';
import { bindActionControls, registerActions } from './shell/actions';
import { byId } from './shell/dom';
import { isLoadingShown } from './shell/loading';
import { notify } from './shell/notify';
import { toggleSidebar, togglePanel } from './shell/side-columns';
import { runDeferredStartup, STARTUP_DELAY_MS } from './shell/startup';

/**
 * Every feature folder (at any depth) may hold an install.ts whose `install()` registers its
 * loaders, navigators, hooks, actions and start-up steps. They run in the
 * order of their `order` export (lowest first), then by path.
 */
interface FeatureModule {
  install(): void;
  order?: number;
}
const features = import.meta.glob<FeatureModule>('./**/install.ts', { eager: true });

function installFeatures(): void {
  const ordered = Object.entries(features).sort(
    ([pathA, a], [pathB, b]) => (a.order ?? 50) - (b.order ?? 50) || pathA.localeCompare(pathB),
  );
  for (const [path, feature] of ordered) {
    try {
      feature.install();
    } catch (error) {
      console.error(`installing ${path} failed:`, error);
    }
  }
}

function wireFrame(): void {
  registerActions({
    openFileFromButton: () => openFileFromButton(),
    openFileOfType: (extensions) => openFileOfType(extensions ?? ''),
    toggleSidebar: () => toggleSidebar(),
    closeSidebar: () => toggleSidebar(false),
    togglePanel: () => togglePanel(),
    closePanel: () => togglePanel(false),
    prevPage: () => prevPage(),
    nextPage: () => nextPage(),
    zoomIn: () => zoomIn(),
    zoomOut: () => zoomOut(),
    fitWidth: () => fitWidth(),
    toggleSpread: () => toggleSpread(),
    cancelOpen: () => cancelOpen(),
  });
  // Escape stops an open as the overlay's Cancel button does, unless a dialog took the key.
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !event.defaultPrevented && isLoadingShown()) cancelOpen();
  });
  const pageInput = byId<HTMLInputElement>('page-input');
  const goToTypedPage = () => {
    const page = Number.parseInt(pageInput.value, 10);
    if (Number.isFinite(page)) goToPage(page);
  };
  pageInput.addEventListener('change', goToTypedPage);
  pageInput.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') goToTypedPage();
  });
}

function reportSettingsSetAside(): void {
  const aside = window.__PELIO_HOST__?.settingsSetAside;
  if (aside) notify(`Settings file was damaged and kept as ${aside}; defaults are in use.`);
}

window.loadFile = (file) => loadFile(file);
wireFrame();
installFeatures();
bindActionControls();
reportSettingsSetAside();
setTimeout(() => void runDeferredStartup(), STARTUP_DELAY_MS);
