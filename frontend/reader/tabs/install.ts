import './tabs.css';
import { registerHooks } from '../../shared/hooks';
import { registerActions } from '../../shell/actions';
import { registerStartupStep } from '../../shell/startup';
import { watchPreviousTabKey } from './previous-tab-key';
import { closeActiveTab, cycleTab, loadTabsFromStorage, readTabsAtStart, registerOpenTab, rekeyOpenTab } from './tabs';

/** Books kept open as tabs, across switches and restarts. */
export function install(): void {
  readTabsAtStart();
  registerHooks({ registerOpenTab, rekeyOpenTab });
  registerActions({
    nextTab: () => cycleTab(1),
    prevTab: () => cycleTab(-1),
    closeActiveTab: () => closeActiveTab(),
  });
  registerStartupStep('openBookTabs', loadTabsFromStorage);
  watchPreviousTabKey();
}
