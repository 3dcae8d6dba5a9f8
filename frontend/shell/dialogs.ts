import { button, element } from './dom';
import { layerOpened } from './layers';

export interface ConfirmOptions {
  confirmLabel?: string;
  cancelLabel?: string;
  destructive?: boolean;
}

let openConfirm: HTMLElement | null = null;
let openInput: HTMLElement | null = null;

function layer(id: string, className: string, onOutside: () => void): HTMLElement {
  const backdrop = element('div', className);
  backdrop.id = id;
  backdrop.addEventListener('mousedown', (event) => {
    if (event.target === backdrop) onOutside();
  });
  return backdrop;
}

/** Asks before a consequential action; the action runs only on confirm. */
export function showConfirm(message: string, action: () => void, options: ConfirmOptions = {}): void {
  openConfirm?.remove();
  const close = () => {
    backdrop.remove();
    if (openConfirm === backdrop) openConfirm = null;
  };
  const backdrop = layer('confirm-layer', 'confirm-layer', close);
  const box = element('div', 'confirm-box');
  box.setAttribute('role', 'alertdialog');
  box.setAttribute('aria-modal', 'true');
  const text = element('p', 'confirm-msg', message);
  const buttons = element('div', 'dialog-actions');
  const cancel = button(options.cancelLabel ?? 'Cancel', 'dialog-btn', close);
  const confirm = button(
    options.confirmLabel ?? 'Confirm',
    `dialog-btn ${options.destructive ? 'dialog-btn-danger' : 'dialog-btn-primary'}`,
    () => {
      close();
      action();
    },
  );
  box.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    close();
  });
  buttons.append(cancel, confirm);
  box.append(text, buttons);
  backdrop.append(box);
  document.body.append(backdrop);
  openConfirm = backdrop;
  layerOpened({ isOpen: () => backdrop.isConnected, close });
  cancel.focus();
}

export interface InlineInputOptions {
  /** A secret: the field hides what is typed, and the text is passed on as typed (blanks kept). */
  masked?: boolean;
  /** Runs when the dialog closes without the action (Cancel, Escape, a click outside, another dialog). */
  onCancel?: () => void;
  /** The label of the button that runs the action; "Save" unless given. */
  confirmLabel?: string;
}

let cancelOpenInput: (() => void) | null = null;

/** Asks for one line of text; the action receives it trimmed. */
export function showInlineInput(
  prompt: string,
  defaultValue: string,
  action: (text: string) => void,
  options: InlineInputOptions = {},
): () => void {
  openInput?.remove();
  const replaced = cancelOpenInput;
  cancelOpenInput = null;
  replaced?.();
  const remove = () => {
    backdrop.remove();
    if (openInput === backdrop) {
      openInput = null;
      cancelOpenInput = null;
    }
  };
  const close = () => {
    remove();
    options.onCancel?.();
  };
  const backdrop = layer('input-layer', 'input-layer', close);
  const box = element('div', 'input-box');
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-modal', 'true');
  const label = element('label', 'input-prompt', prompt);
  const field = element('input', 'input-field');
  field.type = options.masked ? 'password' : 'text';
  if (options.masked) field.autocomplete = 'off';
  field.value = defaultValue;
  field.id = 'input-layer-field';
  label.htmlFor = field.id;
  const buttons = element('div', 'dialog-actions');
  const submit = () => {
    const text = options.masked ? field.value : field.value.trim();
    field.value = '';
    remove();
    action(text);
  };
  const cancel = button('Cancel', 'dialog-btn', close);
  const save = button(options.confirmLabel ?? 'Save', 'dialog-btn dialog-btn-primary', submit);
  field.addEventListener('focus', () => field.select());
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      submit();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      close();
    }
  });
  buttons.append(cancel, save);
  box.append(label, field, buttons);
  backdrop.append(box);
  document.body.append(backdrop);
  openInput = backdrop;
  cancelOpenInput = options.onCancel ?? null;
  layerOpened({ isOpen: () => backdrop.isConnected, close });
  setTimeout(() => field.focus(), 30);
  return () => {
    if (backdrop.isConnected) close();
  };
}
