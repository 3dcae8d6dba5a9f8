/** The element with this id; throws when the page lacks it (a markup fault). */
export function byId<T extends HTMLElement = HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`Missing element #${id}`);
  return element as T;
}

/** Shows or hides an element through the shared `hidden` class. */
export function setShown(element: HTMLElement, shown: boolean): void {
  element.classList.toggle('hidden', !shown);
}

/** Creates an element with a class and text; text is always set as text, never as markup. */
export function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className?: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

/** A plain button (never a form submitter) that runs `onClick` when pressed; text is set as text. */
export function button(
  label: string,
  className: string,
  onClick: () => void,
  { id, title }: { id?: string; title?: string } = {},
): HTMLButtonElement {
  const control = element('button', className, label);
  control.type = 'button';
  if (id) control.id = id;
  if (title) control.title = title;
  control.addEventListener('click', onClick);
  return control;
}
