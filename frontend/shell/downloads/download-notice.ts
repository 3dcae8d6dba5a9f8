import { button, element } from '../dom';
import { notify } from '../notify';
import { sanitizeErrMsg } from '../sanitize-error';
import { showDownloadedFile } from './download';

/** Long enough to reach the button. */
export const DOWNLOAD_NOTICE_MS = 6000;
export const SHOW_IN_FOLDER = 'Show in folder';

let hideTimer: ReturnType<typeof setTimeout> | null = null;
/** The file the notice names, which its button shows. */
let shownName = '';

function noticeElement(): HTMLElement {
  const existing = document.getElementById('download-notice');
  if (existing) return existing;
  const notice = element('div', 'download-notice');
  notice.id = 'download-notice';
  notice.setAttribute('role', 'status');
  notice.append(
    element('span', 'download-notice-text'),
    button(SHOW_IN_FOLDER, 'download-notice-btn', () => {
      hideDownloadNotice();
      showDownloadedFile(shownName).catch((error) => notify(`Could not open the folder: ${sanitizeErrMsg(error)}`));
    }),
  );
  document.body.append(notice);
  return notice;
}

/**
 * The notice after a file was written into the downloads folder under `name`
 * (the name core answered): "Downloaded {name}" and "Show in folder".
 */
export function showDownloadNotice(name: string): void {
  document.getElementById('toast')?.classList.remove('visible');
  const notice = noticeElement();
  shownName = name;
  notice.querySelector('.download-notice-text')!.textContent = `Downloaded ${name}`;
  notice.classList.add('visible');
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = setTimeout(hideDownloadNotice, DOWNLOAD_NOTICE_MS);
}

export function hideDownloadNotice(): void {
  if (hideTimer !== null) clearTimeout(hideTimer);
  hideTimer = null;
  document.getElementById('download-notice')?.classList.remove('visible');
}
