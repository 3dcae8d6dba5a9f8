import './help.css';
import { registerActions } from '../actions';
import { closePelioHelp, openPelioHelp } from './help-view';

export function install(): void {
  registerActions({ openPelioHelp: () => openPelioHelp(), closePelioHelp: () => closePelioHelp() });
}
