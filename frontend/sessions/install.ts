import './sessions.css';
import { onBeforeClose } from '../bridge/before-close';
import { registerHooks } from '../shared/hooks';
import { registerActions } from '../shell/actions';
import { loadSessions, renderSessionList, toggleSessionsPanel } from './session-list';
import { endSession, onSessionsChanged, startSession } from './sessions';

/** Reading sessions: started once a document is shown, stored when the reader moves on or the window closes. */
export function install(): void {
  onSessionsChanged(() => void renderSessionList());
  registerHooks({ startSession, endSession, loadSessions });
  registerActions({ toggleSessionsPanel: () => toggleSessionsPanel() });
  onBeforeClose(endSession);
  void renderSessionList();
}
