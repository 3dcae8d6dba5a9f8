import { beforeEach, describe, expect, it } from 'vitest';
import { addressOf, isLocalAddress } from '../../frontend/src/bridge/fetch-router';
import { fillSettingsMap } from '../../frontend/src/bridge/settings-mirror';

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
