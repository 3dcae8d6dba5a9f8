import { beforeEach, describe, expect, it, vi } from 'vitest';
import { builtinFetch } from '../../frontend/bridge/builtin-fetch';
import { addressOf, isLocalAddress } from '../../frontend/bridge/fetch-router';
import { invoke } from '../../frontend/bridge/invoke';
import { fillSettingsMap } from '../../frontend/bridge/settings-mirror';

vi.mock('../../frontend/bridge/builtin-fetch', () => ({ builtinFetch: vi.fn() }));

describe('invoke', () => {
  it('reads an answer the host left as a blob, then releases the blob', async () => {
    const answer = { fullText: 'é'.repeat(10), pages: [1, 2] };
    vi.mocked(builtinFetch).mockResolvedValue(new Response(JSON.stringify(answer)));
    const calls: string[] = [];
    // The host answers a large result with a blob marker in place of JSON text.
    window.webkit = {
      messageHandlers: {
        pelio: {
          postMessage: async (message: string) => {
            calls.push(message);
            return calls.length === 1 ? '\u0001blob:b42:31' : 'null';
          },
        },
      },
    };
    await expect(invoke('pdf_text', { docId: 'd1' })).resolves.toEqual(answer);
    expect(vi.mocked(builtinFetch)).toHaveBeenCalledWith('pelio://app/blob/b42');
    await vi.waitFor(() => expect(calls).toHaveLength(2));
    expect(JSON.parse(calls[1]!)).toEqual({ cmd: 'blob_release', args: { blobId: 'b42' } });
  });
});

describe('fetch router', () => {
  it.each([
    ['HTTPS://gutendex.com/books', false],
    ['https://export.arxiv.org/api/query', false],
    ['http://example.org', false],
    ['http://localhost:8080/x', true],
    ['http://127.0.0.1/', true],
    ['https://LOCALHOST', true],
    ['http://localhost.evil.com/', false],
    ['http://app.localhost/index.html', true],
    ['data:text/plain,hi', true],
    ['blob:pelio://app/1234', true],
    ['/assets/x.css', true],
    ['pelio://app/blob/b1', true],
    ['', true],
  ])('%s is local: %s', (address, local) => expect(isLocalAddress(address)).toBe(local));

  it('takes the address from a string or a request-like object', () => {
    expect(addressOf('https://a.example')).toBe('https://a.example');
    expect(addressOf({ url: 'https://b.example' })).toBe('https://b.example');
    expect(addressOf(42)).toBe('');
  });
});

describe('settings preload', () => {
  beforeEach(() => localStorage.clear());

  it('restores missing pelio_ keys, keeps present ones, and writes non-text values as JSON', () => {
    localStorage.setItem('pelio_theme', 'dark');
    fillSettingsMap({ pelio_theme: 'sepia', pelio_fontSize: 18, pelio_labels: { yellow: 'Key' }, other: 'x', '': 'y' });
    expect(localStorage.getItem('pelio_theme')).toBe('dark');
    expect(localStorage.getItem('pelio_fontSize')).toBe('18');
    expect(localStorage.getItem('pelio_labels')).toBe('{"yellow":"Key"}');
    expect(localStorage.getItem('other')).toBeNull();
  });
});
