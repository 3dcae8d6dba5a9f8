import { APP_ORIGIN, blobUrl } from './blob-url';
import { builtinFetch } from './builtin-fetch';
import { invoke } from './invoke';

/** Bytes held by the host, named by a blob id. */
export class HostBytes {
  constructor(
    readonly blobId: string,
    readonly size: number,
  ) {}

  /** The URL the page reads the bytes from. */
  get url(): string {
    return blobUrl(this.blobId);
  }

  async arrayBuffer(): Promise<ArrayBuffer> {
    const response = await builtinFetch(this.url);
    if (!response.ok) throw new Error(`Could not read blob ${this.blobId}`);
    return response.arrayBuffer();
  }

  async text(): Promise<string> {
    return new TextDecoder().decode(await this.arrayBuffer());
  }

  release(): Promise<void> {
    return invoke<null>('blob_release', { blobId: this.blobId }).then(() => undefined);
  }

  /** Hands bytes the page holds to the host. */
  static async upload(data: BodyInit): Promise<HostBytes> {
    const response = await builtinFetch(`${APP_ORIGIN}/blob/new`, { method: 'POST', body: data });
    if (!response.ok) throw new Error('Could not hand bytes to the host');
    const { blobId, size } = (await response.json()) as { blobId: string; size: number };
    return new HostBytes(blobId, size);
  }
}
