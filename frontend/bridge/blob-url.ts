/** The origin of the page and of everything the host serves to it. */
export const APP_ORIGIN = 'pelio://app';

/** Where the page reads the bytes of a host blob. */
export const blobUrl = (blobId: string) => `${APP_ORIGIN}/blob/${blobId}`;
