const PATH_PATTERN = /(?:[A-Za-z]:[\\/]|\/(?:home|Users|var|tmp|root|media|mnt|opt|srv|run)\/)[^\s,)]*/g;
const MAX_LENGTH = 120;

/**
 * The reason shown in an error message: file-system paths become "[path]"
 * and the text is cut to 120 characters.
 */
export function sanitizeErrMsg(error: unknown): string {
  const text =
    error instanceof Error ? error.message : typeof error === 'string' ? error : error == null ? '' : String(error);
  if (!text) return 'unknown error';
  return text.replace(PATH_PATTERN, '[path]').slice(0, MAX_LENGTH);
}
