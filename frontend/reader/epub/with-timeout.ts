/** The operation's result, or a failure "Timeout: <label>" when it takes longer than `ms`. */
export function withTimeout<T>(operation: Promise<T>, ms: number, label: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`Timeout: ${label}`)), ms);
  });
  return Promise.race([operation, limit]).finally(() => clearTimeout(timer));
}
