import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { PelioDriver } from './harness';

const driver = new PelioDriver();
const shots = '/work/shots';
beforeAll(() => driver.start());
afterAll(() => driver.stop());

it('look at Dracula', async () => {
  const b = await driver.launch(['/work/shots/dracula.txt'], { width: 1300, height: 900 }, { keepSavePrompt: true });
  const save = await b.$('.save-prompt .dialog-btn-primary');
  await save.waitForDisplayed({ timeout: 30_000 });
  await save.click();
  await b.waitUntil(() => b.execute(() => Boolean(window.__pelioPlatform!.state._libId)), { timeout: 20_000 });
  await b.pause(1500);
  const info = await b.execute(() => ({
    title: document.getElementById('book-title')?.textContent,
    total: document.getElementById('page-total')?.textContent,
    toc: [...document.querySelectorAll('#toc-list .toc-item')].slice(0, 12).map((i) => i.textContent),
    tocCount: document.querySelectorAll('#toc-list .toc-item').length,
  }));
  console.log('INFO', JSON.stringify(info));
  await b.saveScreenshot(join(shots, 'd1-open.png'));
  await b.execute(() => ([...document.querySelectorAll<HTMLElement>('#toc-list .toc-item')].find((i) => i.querySelector('.toc-label')?.textContent === 'CHAPTER II'))!.click());
  await b.pause(1500);
  console.log('CH2', await b.execute(() => (document.getElementById('txt-viewer')?.textContent ?? '').slice(0, 200)));
  await b.saveScreenshot(join(shots, 'd2-ch2.png'));
  await b.keys(['Control', 'Shift', 'f']);
  await (await b.$('#xsearch-input')).setValue('Galatz');
  await b.pause(4000);
  console.log('XS', await b.execute(() => document.getElementById('xs-status')!.textContent));
  await b.saveScreenshot(join(shots, 'd3-search.png'));
  await (await b.$('#xs-results .xs-hit')).click();
  await b.pause(2500);
  console.log('LANDED', await b.execute(() => [document.getElementById('page-input') as HTMLInputElement].map((i) => i.value)[0]),
    await b.execute(() => [...document.querySelectorAll('#txt-viewer mark.pelio-search')].map((m) => m.textContent)));
  await b.saveScreenshot(join(shots, 'd4-landed.png'));
  await b.execute(() => ([...document.querySelectorAll<HTMLElement>('button')].find((x) => x.textContent === 'Analyse whole book'))?.click());
  await b.pause(20000);
  await b.saveScreenshot(join(shots, 'd5-analysis.png'));
  await b.deleteSession();
  const h = await driver.launch(['/work/shots/fake.html'], { width: 1300, height: 900 });
  await h.pause(4000);
  await h.saveScreenshot(join(shots, 'h1-fake.png'));
  await h.deleteSession();
}, 240_000);
