import { byId, element } from '../shell/dom';
import { currentAnalysis, type Entity } from './analysis-result';
import { englishOnlyNote, isEnglishOnlyMiss } from './english-only';
import { openEntityPage } from './entity-page';

const MAX_ENTITY_ROWS = 40;
const TYPE_ORDER = ['PERSON', 'ORG', 'PLACE'];
const typeRank = (type: string) => {
  const rank = TYPE_ORDER.indexOf(type);
  return rank < 0 ? TYPE_ORDER.length : rank;
};

/** People first, then organisations, places and the rest; most mentioned first within each. */
export function orderEntities(entities: Entity[]): Entity[] {
  return [...entities].sort((a, b) => typeRank(a.type) - typeRank(b.type) || b.count - a.count);
}

export function renderEntities(): void {
  const list = byId('ent-list');
  const result = currentAnalysis();
  if (result && isEnglishOnlyMiss(result)) {
    list.replaceChildren(englishOnlyNote());
    return;
  }
  const entities = result?.entities ?? [];
  if (entities.length === 0) {
    list.replaceChildren(element('p', 'analysis-none', 'No entities detected. Try a longer text.'));
    return;
  }
  list.replaceChildren(
    ...orderEntities(entities)
      .slice(0, MAX_ENTITY_ROWS)
      .map((entity) => {
        const row = element('button', 'ent-row');
        row.type = 'button';
        row.append(
          element('span', `type-badge type-${entity.type.toLowerCase()}`, entity.type),
          element('span', 'ent-name', entity.name),
          element('span', 'ent-count', `${entity.count}×`),
        );
        row.addEventListener('click', () => openEntityPage(entity.name));
        return row;
      }),
  );
}
