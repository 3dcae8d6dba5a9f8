// The main front-end script: wires the frame, the open pipeline and the
// shared interface helpers, then runs the deferred start-up step.
import { openFileFromButton, openFileOfType } from './reader/open-buttons';
import { loadFile } from './reader/open-pipeline';
import { bindActionControls, registerActions } from './shell/actions';
import { notify } from './shell/notify';
import { toggleSidebar, togglePanel } from './shell/side-columns';
import { runDeferredStartup, STARTUP_DELAY_MS } from './shell/startup';

function wireFrame(): void {
  registerActions({
    openFileFromButton: () => openFileFromButton(),
    openFileOfType: (extensions) => openFileOfType(extensions ?? ''),
    toggleSidebar: () => toggleSidebar(),
    closeSidebar: () => toggleSidebar(false),
    togglePanel: () => togglePanel(),
    closePanel: () => togglePanel(false),
  });
  bindActionControls();
}

function reportSettingsSetAside(): void {
  const aside = window.__PELIO_HOST__?.settingsSetAside;
  if (aside) notify(`Settings file was damaged and kept as ${aside}; defaults are in use.`);
}

window.loadFile = (file) => loadFile(file);
wireFrame();
reportSettingsSetAside();
setTimeout(() => void runDeferredStartup(), STARTUP_DELAY_MS);
