import './downloads.css';
import { registerActions } from '../actions';
import { downloadCurrentFile } from './download-current';

/** File downloads: the "Download file" command of the menu and the palette. */
export function install(): void {
  registerActions({ downloadCurrentFile: () => downloadCurrentFile() });
}
