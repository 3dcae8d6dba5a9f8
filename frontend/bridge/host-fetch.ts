import { builtinFetch } from './builtin-fetch';
import { HostBytes } from './host-bytes';
import { invoke } from './invoke';

interface HostResponse {
  status: number;
  statusText: string;
  url: string;
  headers: [string, string][];
  bodyBlobId: string | null;
}

const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);
const CANCELLED = 'Request cancelled';
let requestCounter = 0;

/** Outside HTTP through the host: method, headers and body go out unchanged. */
export async function hostFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
  const signal = init?.signal ?? (input instanceof Request ? input.signal : undefined);
  if (signal?.aborted) throw new Error(CANCELLED);
  const request = new Request(input, init);
  const body = request.body ? await request.arrayBuffer() : new ArrayBuffer(0);
  const bodyBlob = body.byteLength > 0 ? await HostBytes.upload(body) : null;
  if (signal?.aborted) throw new Error(CANCELLED);

  const requestId = `r${Date.now().toString(36)}-${++requestCounter}`;
  const cancel = () => void invoke('http_cancel', { requestId }).catch(() => undefined);
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    const answer = await invoke<HostResponse>('http_fetch', {
      requestId,
      method: request.method,
      url: request.url,
      headers: [...request.headers.entries()],
      bodyBlobId: bodyBlob?.blobId ?? null,
    });
    return await toResponse(answer);
  } catch (error) {
    if (signal?.aborted) throw new Error(CANCELLED);
    throw error;
  } finally {
    signal?.removeEventListener('abort', cancel);
    void bodyBlob?.release().catch(() => undefined);
  }
}

async function toResponse(answer: HostResponse): Promise<Response> {
  let body: ArrayBuffer | null = null;
  if (answer.bodyBlobId) {
    const bytes = new HostBytes(answer.bodyBlobId, 0);
    if (!NULL_BODY_STATUSES.has(answer.status)) {
      const stored = await builtinFetch(bytes.url);
      body = await stored.arrayBuffer();
    }
    void bytes.release().catch(() => undefined);
  }
  // Response only takes statuses 200–599; others are carried over afterwards.
  const constructible = answer.status >= 200 && answer.status <= 599;
  const response = new Response(NULL_BODY_STATUSES.has(answer.status) ? null : body, {
    status: constructible ? answer.status : 200,
    statusText: answer.statusText,
    headers: answer.headers,
  });
  Object.defineProperty(response, 'url', { value: answer.url });
  if (!constructible) {
    Object.defineProperty(response, 'status', { value: answer.status });
    Object.defineProperty(response, 'ok', { value: false });
  }
  return response;
}
