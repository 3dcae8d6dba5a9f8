/**
 * Controls name their operation in `data-action` (and an argument in
 * `data-arg`); features register the operations they provide. A control
 * whose operation no feature provides is shown disabled, never dead.
 */
export type Action = (arg: string | undefined, control: HTMLElement) => void | Promise<void>;

const actions = new Map<string, Action>();

export function registerActions(entries: Record<string, Action>): void {
  for (const [name, action] of Object.entries(entries)) actions.set(name, action);
  refreshActionControls();
}

/** Whether a feature provides this operation. */
export function hasAction(name: string): boolean {
  return actions.has(name);
}

export function runAction(name: string, arg?: string, control: HTMLElement = document.body): void {
  const action = actions.get(name);
  if (!action) return;
  Promise.resolve(action(arg, control)).catch((error) => console.error(`action ${name} failed:`, error));
}

function refreshActionControls(): void {
  document.querySelectorAll<HTMLElement>('[data-action]').forEach((control) => {
    const available = actions.has(control.dataset.action ?? '');
    if (control instanceof HTMLButtonElement) control.disabled = !available;
    control.toggleAttribute('aria-disabled', !available);
  });
}

/** One listener for every action control of the page. */
export function bindActionControls(root: Document = document): void {
  root.addEventListener('click', (event) => {
    const control = (event.target as Element | null)?.closest<HTMLElement>('[data-action]');
    if (!control || control.getAttribute('aria-disabled') !== null) return;
    runAction(control.dataset.action ?? '', control.dataset.arg, control);
  });
  refreshActionControls();
}
