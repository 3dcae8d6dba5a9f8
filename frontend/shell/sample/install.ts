import './sample.css';
import { registerStartupStep } from '../startup';
import { maybeShowSampleOffer } from './sample-offer';

/** The sample text offered to a first-time user. */
export function install(): void {
  registerStartupStep('sampleOffer', maybeShowSampleOffer);
}
