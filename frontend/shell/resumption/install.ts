import './resumption.css';
import { registerStartupStep } from '../startup';
import { resumeAtStart } from './resumption';

/** The card that offers to continue the book read last. */
export function install(): void {
  registerStartupStep('resumptionCard', resumeAtStart);
}
