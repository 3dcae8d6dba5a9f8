import { listLibrary } from '../../library/listing';
import { memoryFile } from '../../platform/document-file';
import { PelioSettings } from '../../platform/settings';
import { SETTING, writeSetting } from '../../platform/setting-keys';
import { loadFile } from '../../reader/open-pipeline';
import { byId, element } from '../dom';
import { SAMPLE_FILE_NAME, SAMPLE_TEXT } from './sample-text';

const OFFER_FORMATS = 'PDF · EPUB · TXT · DOCX';

function hideOffer(): void {
  document.getElementById('sample-offer')?.remove();
}

/** Opens the built-in sample as an ordinary plain text file; the offer is not made again. */
export async function loadSampleText(): Promise<void> {
  writeSetting(SETTING.seenSample, '1');
  hideOffer();
  await loadFile(memoryFile(SAMPLE_FILE_NAME, SAMPLE_TEXT));
}

function showOffer(): void {
  if (document.getElementById('sample-offer')) return;
  const offer = element('div', 'sample-offer');
  offer.id = 'sample-offer';
  const link = element('button', 'sample-link', 'try a sample');
  link.type = 'button';
  link.addEventListener('click', () => void loadSampleText());
  offer.append(`${OFFER_FORMATS} · `, link);
  byId('drop-zone').querySelector('.drop-inner')?.append(offer);
}

/** At start, for a first-time user with an empty library: the sample text on offer under the drop zone. */
export async function maybeShowSampleOffer(): Promise<void> {
  if (PelioSettings.get(SETTING.seenSample) !== null) return;
  const books = await listLibrary();
  if (books.length > 0) {
    writeSetting(SETTING.seenSample, '1');
    return;
  }
  showOffer();
}
