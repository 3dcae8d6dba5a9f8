import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it } from 'vitest';
import type { PdfDocumentInfo, PdfOpenReply } from '../../frontend/reader/pdf/pdf-document';
import {
  askPassword,
  MSG_PASSWORD_PROMPT,
  MSG_PASSWORD_RETRY,
  openPdfUnlocked,
  REASON_LOCKED,
  REASON_WRONG_PASSWORD,
} from '../../frontend/reader/pdf/pdf-password';

const markup = readFileSync(resolve(__dirname, '../../frontend/index.html'), 'utf8');

beforeEach(() => {
  document.documentElement.innerHTML = markup.replace(/<script[^>]*><\/script>/g, '');
});

const doc: PdfDocumentInfo = { docId: 'pdf1', pageCount: 1, title: '', outline: [], pages: [] };

/** A core that opens the document only with `secret`, recording what it was given. */
function lockedCore(sent: (string | undefined)[]) {
  return async (_blobId: string, password?: string): Promise<PdfOpenReply> => {
    sent.push(password);
    if (password === 'secret') return doc;
    return { passwordRequired: true, wrongPassword: password !== undefined };
  };
}

describe('opening a password-protected PDF', () => {
  it.each([
    // answers typed, outcome, passwords the core received
    [['secret'], 'opens', [undefined, 'secret']],
    [['guess', 'secret'], 'opens', [undefined, 'guess', 'secret']],
    [['a', 'b', 'c'], REASON_WRONG_PASSWORD, [undefined, 'a', 'b', 'c']],
    [[null], REASON_LOCKED, [undefined]],
    [['a', null], REASON_LOCKED, [undefined, 'a']],
  ])('answers %j: %s', async (answers, outcome, expected) => {
    const sent: (string | undefined)[] = [];
    const prompts: string[] = [];
    const queue = [...answers];
    const ask = async (prompt: string) => {
      prompts.push(prompt);
      return queue.shift() ?? null;
    };
    const opening = openPdfUnlocked('blob1', () => true, ask, lockedCore(sent));
    if (outcome === 'opens') await expect(opening).resolves.toBe(doc);
    else await expect(opening).rejects.toThrow(outcome);
    expect(sent).toEqual(expected);
    expect(prompts).toEqual(answers.map((_, i) => (i === 0 ? MSG_PASSWORD_PROMPT : MSG_PASSWORD_RETRY)));
  });

  it('does not ask when the PDF opens without a password, nor once the open was overtaken', async () => {
    const asked: string[] = [];
    const ask = async (prompt: string) => (asked.push(prompt), 'secret');
    await expect(openPdfUnlocked('blob1', () => true, ask, async () => doc)).resolves.toBe(doc);
    await expect(openPdfUnlocked('blob1', () => false, ask, lockedCore([]))).resolves.toBeNull();
    expect(asked).toEqual([]);
  });

  it('asks in a masked field, passes the password as typed and leaves nothing behind', async () => {
    const answer = askPassword(MSG_PASSWORD_PROMPT);
    const field = document.getElementById('input-layer-field') as HTMLInputElement;
    expect(field.type).toBe('password');
    expect([...document.querySelectorAll('#input-layer button')].map((b) => b.textContent)).toEqual(['Cancel', 'Open']);
    field.value = ' pass phrase ';
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    await expect(answer).resolves.toBe(' pass phrase ');
    expect(document.getElementById('input-layer')).toBeNull();

    const declined = askPassword(MSG_PASSWORD_PROMPT);
    document.getElementById('input-layer-field')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    await expect(declined).resolves.toBeNull();
  });
});
