import { byId } from './dom';

function clampPercent(percent: number): number {
  return Math.max(0, Math.min(100, Number.isFinite(percent) ? percent : 0));
}

/** Sets the overlay's message and bar without changing whether it is shown. */
export function setLoadMsg(message: string, percent: number): void {
  byId('loading-msg').textContent = message;
  byId('loading-fill').style.transform = `scaleX(${clampPercent(percent) / 100})`;
}

export function showLoading(message: string, percent = 0): void {
  setLoadMsg(message, percent);
  byId('loading-overlay').classList.add('visible');
}

export function hideLoading(): void {
  byId('loading-overlay').classList.remove('visible');
}

export function isLoadingShown(): boolean {
  return byId('loading-overlay').classList.contains('visible');
}
