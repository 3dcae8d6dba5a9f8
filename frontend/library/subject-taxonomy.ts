/** The fixed subjects offered to every book, by discipline, in order. */
export const SUBJECT_TAXONOMY: readonly { discipline: string; subjects: readonly string[] }[] = [
  {
    discipline: 'Humanities',
    subjects: [
      'Philosophy 101', 'Ethics & Morality', 'Logic & Reasoning', 'History of Ideas', 'Ancient History', 'Modern History',
      'Political History', 'Cultural History', 'Literature & Fiction', 'Poetry & Verse', 'Linguistics', 'Rhetoric & Writing',
      'Art History', 'Film & Media', 'Religious Studies', 'Classics',
    ],
  },
  {
    discipline: 'Social Sciences',
    subjects: [
      'Economics 101', 'Macroeconomics', 'Microeconomics', 'Behavioural Economics', 'Political Science', 'International Relations',
      'Sociology', 'Psychology 101', 'Cognitive Psychology', 'Social Psychology', 'Anthropology', 'Geography', 'Law & Justice',
      'Criminology', 'Demography', 'Urban Studies',
    ],
  },
  {
    discipline: 'Sciences',
    subjects: [
      'Biology 101', 'Evolutionary Biology', 'Neuroscience', 'Physics 101', 'Mathematics', 'Statistics & Data', 'Chemistry',
      'Ecology', 'Cosmology', 'Climate Science', 'Genetics', 'Medicine & Health',
    ],
  },
  {
    discipline: 'Technology',
    subjects: [
      'Computer Science', 'Artificial Intelligence', 'Machine Learning', 'Data Science', 'Software Engineering', 'Cybersecurity',
      'Robotics', 'Information Theory', 'Networks & Systems', 'Digital Society',
    ],
  },
  {
    discipline: 'Business',
    subjects: [
      'Management', 'Leadership', 'Entrepreneurship', 'Strategy', 'Marketing', 'Finance', 'Accounting', 'Organisational Behaviour',
      'Innovation', 'Operations', 'Supply Chain', 'Business Ethics',
    ],
  },
  {
    discipline: 'Personal',
    subjects: [
      'Self Development', 'Productivity', 'Mental Health', 'Relationships', 'Parenting', 'Nutrition', 'Exercise & Sport',
      'Career & Work', 'Mindfulness', 'Communication', 'Decision Making', 'Habits',
    ],
  },
];

/** Lower-case substrings that point to a subject; subjects without keywords are never recommended. */
export const SUBJECT_KEYWORDS: Readonly<Record<string, readonly string[]>> = {
  'Philosophy 101': ['philosophy', 'philosopher', 'plato', 'aristotle', 'kant', 'nietzsche', 'metaphysics', 'epistemology', 'consciousness', 'being', 'existence', 'truth'],
  'Ethics & Morality': ['ethics', 'moral', 'virtue', 'good', 'evil', 'justice', 'right', 'wrong', 'duty', 'utilitarianism', 'consequentialism'],
  'Logic & Reasoning': ['logic', 'argument', 'reasoning', 'fallacy', 'premise', 'inference', 'proof', 'deduction', 'syllogism'],
  'History of Ideas': ['ideas', 'intellectual', 'thought', 'movement', 'enlightenment', 'renaissance', 'revolution', 'paradigm'],
  'Ancient History': ['ancient', 'roman', 'greek', 'egypt', 'mesopotamia', 'empire', 'civilization', 'century', 'bc', 'ad', 'caesar', 'alexander'],
  'Modern History': ['war', 'world war', 'twentieth', 'nineteenth', 'revolution', 'independence', 'colonialism', 'fascism', 'communism'],
  'Political History': ['politics', 'political', 'government', 'democracy', 'election', 'parliament', 'president', 'state', 'nation'],
  'Cultural History': ['culture', 'society', 'tradition', 'customs', 'religion', 'art', 'literature', 'music', 'identity'],
  'Literature & Fiction': ['novel', 'story', 'fiction', 'character', 'narrative', 'plot', 'author', 'literature', 'literary'],
  'Poetry & Verse': ['poem', 'poetry', 'verse', 'sonnet', 'metaphor', 'imagery', 'lyric', 'rhyme'],
  Linguistics: ['language', 'grammar', 'syntax', 'semantics', 'linguistics', 'word', 'speech', 'communication'],
  'Rhetoric & Writing': ['writing', 'rhetoric', 'argument', 'persuasion', 'style', 'prose', 'essay', 'composition'],
  'Economics 101': ['economics', 'economy', 'market', 'trade', 'supply', 'demand', 'price', 'gdp', 'growth', 'recession'],
  Macroeconomics: ['inflation', 'monetary', 'fiscal', 'gdp', 'unemployment', 'central bank', 'interest rate', 'aggregate'],
  Microeconomics: ['microeconomics', 'consumer', 'producer', 'equilibrium', 'elasticity', 'marginal', 'firm', 'competition'],
  'Behavioural Economics': ['behavioural', 'cognitive bias', 'nudge', 'heuristic', 'irrational', 'prospect theory', 'loss aversion', 'kahneman'],
  'Political Science': ['politics', 'power', 'state', 'government', 'democracy', 'authoritarian', 'policy', 'constitution', 'sovereignty'],
  'International Relations': ['international', 'diplomacy', 'foreign', 'geopolitics', 'treaty', 'nato', 'war', 'conflict', 'global'],
  Sociology: ['society', 'social', 'group', 'class', 'inequality', 'institution', 'norms', 'culture', 'structure'],
  'Psychology 101': ['psychology', 'mind', 'behaviour', 'mental', 'emotion', 'personality', 'development', 'cognitive'],
  'Cognitive Psychology': ['cognition', 'memory', 'attention', 'perception', 'learning', 'schema', 'thinking', 'brain'],
  'Social Psychology': ['social', 'influence', 'conformity', 'attitude', 'prejudice', 'group', 'identity', 'milgram'],
  Anthropology: ['culture', 'society', 'ritual', 'kinship', 'ethnography', 'tribe', 'human', 'evolution', 'fieldwork'],
  'Law & Justice': ['law', 'legal', 'court', 'justice', 'crime', 'rights', 'constitution', 'judge', 'legislation', 'regulation'],
  'Biology 101': ['biology', 'cell', 'organism', 'evolution', 'genetics', 'species', 'ecosystem', 'dna', 'life'],
  'Evolutionary Biology': ['evolution', 'natural selection', 'darwin', 'species', 'adaptation', 'fitness', 'mutation', 'gene'],
  Neuroscience: ['brain', 'neuron', 'synapse', 'cortex', 'consciousness', 'cognition', 'neural', 'dopamine', 'memory'],
  'Physics 101': ['physics', 'force', 'energy', 'quantum', 'relativity', 'particle', 'wave', 'matter', 'space', 'time'],
  Mathematics: ['mathematics', 'equation', 'theorem', 'proof', 'algebra', 'calculus', 'geometry', 'number', 'function'],
  'Statistics & Data': ['statistics', 'data', 'probability', 'regression', 'distribution', 'sample', 'variance', 'correlation'],
  Ecology: ['ecology', 'ecosystem', 'species', 'habitat', 'biodiversity', 'climate', 'environment', 'food web'],
  'Climate Science': ['climate', 'carbon', 'emission', 'global warming', 'temperature', 'atmosphere', 'sustainability'],
  Cosmology: ['universe', 'cosmos', 'galaxy', 'star', 'planet', 'dark matter', 'big bang', 'spacetime', 'astronomy'],
  'Medicine & Health': ['health', 'disease', 'medicine', 'treatment', 'diagnosis', 'patient', 'clinical', 'drug', 'therapy'],
  'Computer Science': ['computer', 'algorithm', 'programming', 'software', 'code', 'data structure', 'complexity'],
  'Artificial Intelligence': ['artificial intelligence', 'ai', 'machine learning', 'neural network', 'gpt', 'language model', 'automation'],
  'Machine Learning': ['machine learning', 'model', 'training', 'dataset', 'classification', 'regression', 'neural', 'deep learning'],
  'Data Science': ['data', 'analysis', 'dataset', 'visualization', 'pandas', 'sql', 'pipeline', 'insight'],
  Cybersecurity: ['security', 'hacking', 'encryption', 'vulnerability', 'threat', 'cyber', 'privacy', 'attack'],
  'Digital Society': ['digital', 'internet', 'platform', 'social media', 'algorithm', 'surveillance', 'technology', 'society'],
  Management: ['management', 'manager', 'organisation', 'team', 'process', 'strategy', 'performance', 'leadership'],
  Leadership: ['leadership', 'leader', 'vision', 'influence', 'inspire', 'executive', 'ceo', 'culture', 'change'],
  Entrepreneurship: ['startup', 'entrepreneur', 'venture', 'founder', 'innovation', 'business model', 'pitch', 'growth'],
  Strategy: ['strategy', 'competitive', 'advantage', 'market', 'positioning', 'porter', 'disruption', 'planning'],
  Marketing: ['marketing', 'brand', 'consumer', 'advertising', 'market', 'customer', 'campaign', 'product'],
  Finance: ['finance', 'investment', 'return', 'risk', 'portfolio', 'capital', 'valuation', 'equity', 'debt'],
  'Self Development': ['self', 'improve', 'habit', 'goal', 'mindset', 'success', 'motivation', 'growth', 'potential'],
  Productivity: ['productivity', 'focus', 'time', 'system', 'workflow', 'efficiency', 'deep work', 'attention'],
  'Mental Health': ['mental health', 'anxiety', 'depression', 'therapy', 'wellbeing', 'stress', 'resilience', 'trauma'],
  Mindfulness: ['mindfulness', 'meditation', 'present', 'awareness', 'breath', 'zen', 'attention', 'calm'],
  'Decision Making': ['decision', 'choice', 'risk', 'uncertainty', 'rational', 'bias', 'judgement', 'tradeoff'],
  Habits: ['habit', 'routine', 'behaviour', 'cue', 'reward', 'loop', 'system', 'practice', 'automaticity'],
};

export interface SubjectScore {
  subject: string;
  discipline: string;
  score: number;
}

export const RECOMMENDATION_TEXT_CHARS = 40_000;
const TITLE_BONUS = 15;
const MIN_TOTAL_EXCLUSIVE = 2;
const MAX_RECOMMENDATIONS = 8;

/** Non-overlapping occurrences: each search resumes after the end of the previous hit. */
function occurrences(corpus: string, keyword: string): number {
  let count = 0;
  for (let at = corpus.indexOf(keyword); at !== -1; at = corpus.indexOf(keyword, at + keyword.length)) count++;
  return count;
}

/**
 * Subjects whose keywords occur in the title and the start of the text:
 * occurrences plus 15 when a keyword is in the title, kept above 2, highest
 * first (ties in taxonomy order), at most 8.
 */
export function scoreSubjects(title: string, text: string): SubjectScore[] {
  const lowerTitle = title.toLowerCase();
  const corpus = `${lowerTitle} ${text.slice(0, RECOMMENDATION_TEXT_CHARS).toLowerCase()}`;
  const candidates: SubjectScore[] = [];
  for (const { discipline, subjects } of SUBJECT_TAXONOMY) {
    for (const subject of subjects) {
      const keywords = SUBJECT_KEYWORDS[subject];
      if (!keywords) continue;
      let score = 0;
      for (const keyword of keywords) score += occurrences(corpus, keyword);
      const bonus = keywords.some((keyword) => lowerTitle.includes(keyword)) ? TITLE_BONUS : 0;
      if (score + bonus > MIN_TOTAL_EXCLUSIVE) candidates.push({ subject, discipline, score: score + bonus });
    }
  }
  // Array.prototype.sort is stable, so equal totals keep taxonomy order.
  return candidates.sort((a, b) => b.score - a.score).slice(0, MAX_RECOMMENDATIONS);
}
