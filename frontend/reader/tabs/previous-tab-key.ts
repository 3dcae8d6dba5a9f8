import { listen } from '../../bridge/events';
import { keyTakingControlFocused, pageCovered } from '../../shell/keys/install';
import { cycleTab } from './tabs';

interface KeyPressPayload {
  type?: string;
  key?: string;
  ctrl?: boolean;
}

/** The open book's frame has the focus: its own key relay runs the reader's bindings. */
function bookFrameFocused(): boolean {
  const active = document.activeElement;
  return !!active && active !== document.body && !!document.getElementById('epub-container')?.contains(active);
}

/**
 * Ctrl+Shift+Tab never reaches the page (the web view takes it for moving
 * the focus backwards), but the host reports every key press the view
 * gets: that report turns to the previous tab.
 */
export function watchPreviousTabKey(): void {
  void listen<KeyPressPayload>('epub-input', ({ payload }) => {
    if (payload.type !== 'press' || payload.key !== 'ISO_Left_Tab' || !payload.ctrl || bookFrameFocused()) return;
    if (keyTakingControlFocused() || pageCovered()) return;
    cycleTab(-1);
  });
}
