import { beforeEach, describe, expect, it } from 'vitest';
import { armColour, armedColour, armNoteMode } from '../../frontend/annotations/armed-modes';
import { takeBookSelection } from '../../frontend/annotations/book-selection';
import { highlight } from '../../frontend/annotations/highlight-actions';
import { buildSelToolbar } from '../../frontend/annotations/sel-toolbar';
import { setCurrentSelection } from '../../frontend/annotations/selection';
import { onMouseUp } from '../../frontend/annotations/selection-capture';
import { registerHooks } from '../../frontend/shared/hooks';
import { state } from '../../frontend/shared/state';

const PHRASE = 'The keeper climbed the stairs';

let sectionDocuments: Document[] = [];
registerHooks({ epubSectionDocuments: () => sectionDocuments });

/** Selects the paragraph's text in `doc`. */
function selectParagraph(doc: Document): Selection {
  const range = doc.createRange();
  range.selectNodeContents(doc.querySelector('p')!);
  const selection = doc.getSelection()!;
  selection.removeAllRanges();
  selection.addRange(range);
  return selection;
}

/** A book section with the phrase selected (the book hands it over), then a click on the page outside it. */
function selectInBookThenClickThePage(): Selection {
  state.fileType = 'epub';
  const frame = document.createElement('iframe');
  document.body.append(frame);
  const doc = frame.contentDocument!;
  doc.body.innerHTML = `<p>${PHRASE}</p>`;
  sectionDocuments = [doc];
  const selection = selectParagraph(doc);
  takeBookSelection({ text: PHRASE, page: 3, x: 100, y: 100 });
  onMouseUp(mouseUpOn(document.getElementById('page-total')!));
  return selection;
}

function mouseUpOn(target: Element): MouseEvent {
  const event = new MouseEvent('mouseup', { bubbles: true });
  Object.defineProperty(event, 'target', { value: target });
  return event;
}

beforeEach(() => {
  document.body.innerHTML = '<div id="toast"></div><span id="page-total">/ 3</span>';
  buildSelToolbar();
  Object.assign(state, { fileName: 'book', currentPage: 3, highlights: [] });
  sectionDocuments = [];
  setCurrentSelection(null);
  armColour(null);
  armNoteMode(false);
});

describe('a colour pressed', () => {
  it('with text still selected in a book section after a click elsewhere on the page highlights it, clears it and arms nothing', () => {
    const selection = selectInBookThenClickThePage();
    highlight('teal');
    expect(state.highlights).toMatchObject([{ text: PHRASE, color: 'teal' }]);
    expect(armedColour()).toBeNull();
    expect(selection.rangeCount).toBe(0);
  });

  it('with nothing selected arms the colour and records nothing', () => {
    highlight('teal');
    expect(armedColour()).toBe('teal');
    expect(state.highlights).toEqual([]);
  });
});
