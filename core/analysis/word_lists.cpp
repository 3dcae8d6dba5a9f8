/*
 * Defines the constant tables that the word heuristics look things up in. Entries are string views
 * over literals, so they own no text and stay valid for the whole run. The sets answer only
 * whether a word is present and have no order, while the vectors keep the order written here.
 * Lookups are exact and case-sensitive, so a word has to arrive in the form listed. The tables are
 * built during static initialisation, so no initialiser of a global in another source file may
 * read them.
 */
#include "analysis/word_lists.hpp"

namespace pelio::analysis {

// Besides function words this holds frequent verbs, adjectives and small numbers, and the pieces
// left when a contraction is split at its apostrophe: "don't" gives "don" and "t". Inflected forms
// count only if listed. rankWords tests the token and not its lemma, so "go" is dropped but "went"
// is kept, and an entry with the lemma "go" can still appear in the ranking.
const WordSet STOPWORDS = {
    "the", "a", "an", "and", "or", "but", "in", "on", "at", "to", "for", "of", "with", "by", "from", "up",
    "about", "into", "over", "after", "is", "are", "was", "were", "be", "been", "being", "have", "has", "had",
    "do", "does", "did", "will", "would", "could", "should", "may", "might", "shall", "can", "i", "you", "he",
    "she", "it", "we", "they", "me", "him", "her", "us", "them", "my", "your", "his", "its", "our", "their",
    "this", "that", "these", "those", "what", "which", "who", "when", "where", "why", "how", "all", "each",
    "every", "both", "few", "more", "most", "other", "some", "such", "no", "not", "only", "same", "so",
    "than", "too", "very", "just", "as", "if", "then", "because", "while", "although", "though", "since",
    "unless", "until", "also", "even", "any", "one", "two", "three", "four", "five", "first", "last", "new",
    "old", "good", "great", "said", "says", "say", "like", "see", "know", "get", "go", "come", "take", "make",
    "think", "look", "want", "give", "use", "find", "tell", "ask", "seem", "feel", "try", "leave", "call",
    "keep", "let", "put", "mean", "become", "show", "turn", "follow", "move", "live", "play", "run", "need",
    "set", "s", "t", "re", "ve", "ll", "d", "m", "don", "didn", "doesnt", "isnt", "wasnt", "werent", "wont",
    "cant", "couldnt"};

// Each row maps one whole form to one base form, whatever the sense in the sentence: "left" gives
// "leave" and "saw" gives "see" even where they are an adjective or a noun. No form has two rows,
// so the order of the rows does not affect a search; a second row for a form would make it matter.
// Several forms may share a lemma, as "was" and "were" do.
const std::vector<IrregularForm> IRREGULAR_FORMS = {
    {"ran", "run"},     {"went", "go"},       {"was", "be"},       {"were", "be"},       {"had", "have"},
    {"did", "do"},      {"made", "make"},     {"took", "take"},    {"gave", "give"},     {"came", "come"},
    {"saw", "see"},     {"knew", "know"},     {"thought", "think"}, {"found", "find"},   {"told", "tell"},
    {"felt", "feel"},   {"kept", "keep"},     {"left", "leave"},   {"meant", "mean"},    {"spoke", "speak"},
    {"stood", "stand"}, {"broke", "break"},   {"wrote", "write"},  {"began", "begin"},   {"fell", "fall"},
    {"grew", "grow"},   {"held", "hold"},     {"led", "lead"},     {"met", "meet"},      {"sat", "sit"},
    {"chose", "choose"}, {"drove", "drive"}};

// Abbreviations are stored without their full stop, so "Mr." has to be reduced to "mr" before the
// lookup. Kinship words and ranks are included because they too can stand before a name. Some
// entries, such as "count", "general" and "miss", are also everyday words, so a match is a hint
// and no proof.
const WordSet PERSON_TITLES = {
    "mr", "mrs", "ms", "miss", "dr", "prof", "professor", "sir", "lord", "lady", "duke", "duchess", "count",
    "countess", "baron", "captain", "colonel", "general", "president", "senator", "governor", "mayor",
    "minister", "secretary", "ambassador", "father", "mother", "brother", "sister", "rev", "reverend",
    "pastor", "rabbi", "king", "queen", "prince", "princess", "emperor", "empress", "tsar", "sultan"};

// No word here is also in PERSON_TITLES or PLACE_WORDS, so a single word points to one kind of
// entity at most. A word added to two of these sets would make the answer depend on which set is
// asked first. Singular and plural are separate entries: "systems" matches, "system" does not.
const WordSet ORGANISATION_WORDS = {
    "company", "corporation", "corp", "inc", "ltd", "llc", "co", "group", "institute", "university",
    "college", "school", "church", "hospital", "bank", "fund", "agency", "department", "ministry",
    "committee", "association", "foundation", "society", "party", "union", "alliance", "coalition",
    "council", "bureau", "office", "service", "airlines", "airways", "motors", "systems", "solutions",
    "technologies", "industries"};

// Generic nouns that can form part of a place name, as "river" or "street" do; the names
// themselves are in KNOWN_PLACES. The two sets have no word in common.
const WordSet PLACE_WORDS = {"city", "town", "village", "country", "state", "province", "region", "district",
                             "island", "river", "lake", "mountain", "ocean", "sea", "bay", "gulf", "valley",
                             "street", "avenue", "road", "boulevard", "lane", "square", "park", "bridge"};

// Entries are single words, so a place with a longer name is represented by one telling part:
// "york", "angeles" and "francisco" stand for New York, Los Angeles and San Francisco. An entry
// containing a space could not match a lookup made word by word.
const WordSet KNOWN_PLACES = {
    "america", "europe", "asia", "africa", "australia", "england", "france", "germany", "spain", "italy",
    "russia", "china", "japan", "india", "brazil", "canada", "mexico", "egypt", "greece", "rome", "london",
    "paris", "berlin", "tokyo", "beijing", "moscow", "delhi", "cairo", "york", "angeles", "francisco",
    "chicago", "boston", "washington", "atlantic", "pacific", "mediterranean", "arctic", "sahara", "amazon",
    "nile"};

// Overlaps STOPWORDS, but neither set contains the other: "chapter", "however" and "there" are
// only here, "good" and "him" only there. A change to one therefore does not carry over to the
// other. Words such as "chapter", "section" and "page" matter because headings capitalise them,
// which makes them look like the start of a name.
const WordSet COMMON_WORDS = {
    "the", "a", "an", "and", "or", "but", "in", "on", "at", "to", "of", "for", "with", "by", "from", "up",
    "about", "into", "through", "during", "before", "after", "above", "below", "between", "among", "this",
    "that", "these", "those", "it", "its", "his", "her", "their", "our", "your", "my", "he", "she", "they",
    "we", "is", "are", "was", "were", "be", "been", "being", "have", "has", "had", "do", "does", "did",
    "will", "would", "could", "should", "may", "might", "shall", "also", "just", "more", "than", "then",
    "when", "where", "how", "what", "which", "who", "there", "here", "now", "only", "not", "no", "all",
    "any", "some", "each", "however", "therefore", "although", "because", "since", "while", "unless",
    "chapter", "section", "part", "book", "page", "said", "says", "say", "told", "first", "second", "third",
    "last", "next", "previous", "following"};

// Matching is exact, so the result depends on whether tokens or lemmas are looked up: "smile" is
// listed but "smiled" is not, while "blessed" is listed and "bless" is not. "good" and "great" are
// also in STOPWORDS, so they are lost here if stop words are filtered out first.
const WordSet POSITIVE_WORDS = {
    "good", "great", "happy", "love", "joy", "hope", "peace", "beautiful", "wonderful", "excellent", "amazing",
    "success", "win", "freedom", "safe", "comfort", "pleasure", "smile", "laugh", "celebrate", "triumph",
    "glad", "fortunate", "blessed", "kind", "gentle", "warm", "bright", "proud", "honour", "virtue", "brave",
    "noble"};

// Shares no word with POSITIVE_WORDS, so a word can count for one side at most; keep it so when
// adding entries. The set knows nothing of context: "cold" matches in "cold water" just as in "a
// cold reply".
const WordSet NEGATIVE_WORDS = {
    "bad", "evil", "sad", "hate", "fear", "death", "pain", "dark", "terrible", "awful", "horrible", "suffer",
    "loss", "fail", "war", "kill", "destroy", "curse", "shame", "dread", "cold", "bitter", "weak", "coward",
    "betrayal", "grief", "prison", "torture", "murder", "horror"};

// A seed may belong to more than one theme, so one word can support two of them: "memory" is in
// both "Identity & Self" and "Time & Memory", and "blood" in both "War & Conflict" and "Family &
// Kinship". The lists differ in length, for instance 16 seeds for power against 13 for technology,
// so a plain count of hits leans towards the longer ones. Seeds are kept in a vector, which would
// not remove a word repeated within a theme.
const std::vector<ThemeSeeds> THEME_SEEDS = {
    {"Power & Authority",
     {"power", "authority", "control", "rule", "govern", "command", "leader", "king", "queen", "president",
      "empire", "throne", "dominion", "order", "obey", "enforce"}},
    {"Love & Desire",
     {"love", "heart", "passion", "desire", "longing", "romance", "intimate", "tender", "affection", "kiss",
      "embrace", "beauty", "adore", "cherish"}},
    {"Death & Mortality",
     {"death", "die", "dead", "dying", "grave", "kill", "murder", "loss", "mourn", "grief", "funeral", "ghost",
      "spirit", "afterlife", "end", "perish"}},
    {"War & Conflict",
     {"war", "battle", "fight", "enemy", "soldier", "weapon", "army", "attack", "defeat", "victory", "struggle",
      "conflict", "violence", "blood", "wound"}},
    {"Nature & Environment",
     {"nature", "forest", "river", "mountain", "sea", "ocean", "wind", "rain", "earth", "sky", "tree", "animal",
      "wild", "landscape", "environment", "climate"}},
    {"Knowledge & Truth",
     {"knowledge", "truth", "learn", "understand", "wisdom", "mind", "reason", "science", "theory", "discovery",
      "fact", "evidence", "prove", "question", "doubt"}},
    {"Freedom & Oppression",
     {"freedom", "free", "liberty", "escape", "prison", "chain", "suppress", "oppress", "rebel", "resist",
      "revolution", "justice", "rights", "captive"}},
    {"Identity & Self",
     {"identity", "self", "soul", "character", "person", "individual", "memory", "past", "become", "transform",
      "belong", "alien", "stranger", "home"}},
    {"Society & Class",
     {"society", "class", "rich", "poor", "status", "hierarchy", "privilege", "peasant", "noble", "wealth",
      "poverty", "community", "tradition", "culture"}},
    {"Time & Memory",
     {"time", "memory", "past", "history", "remember", "forget", "moment", "future", "change", "century", "years",
      "childhood", "nostalgia", "age"}},
    {"Religion & Faith",
     {"god", "faith", "belief", "prayer", "church", "sacred", "divine", "sin", "soul", "heaven", "hell", "ritual",
      "holy", "spirit", "miracle", "prophecy"}},
    {"Technology & Progress",
     {"machine", "technology", "progress", "future", "science", "invention", "industry", "digital", "computer",
      "system", "modern", "innovation", "data"}},
    {"Family & Kinship",
     {"family", "father", "mother", "son", "daughter", "brother", "sister", "child", "parent", "marriage", "home",
      "birth", "blood", "kin", "lineage"}},
    {"Fear & Anxiety",
     {"fear", "terror", "dread", "horror", "anxiety", "panic", "dark", "shadow", "danger", "threat", "nightmare",
      "escape", "hide", "unknown", "monster"}},
};

// Colours are the page's palette custom properties (muted ink is ink3, faint
// ink is ink4); purple has no palette entry and is given literally.
const std::vector<FocusDomain> FOCUS_DOMAINS = {
    {"characters", "var(--rose)",
     {"said", "asked", "replied", "thought", "felt", "looked", "walked", "turned", "stood", "heard", "told",
      "saw", "came", "went", "called"}},
    {"setting", "var(--teal)",
     {"house", "room", "door", "window", "street", "city", "town", "village", "road", "night", "morning", "sun",
      "light", "dark", "outside", "inside", "wall", "floor", "sky", "land", "field", "water", "hill", "stone"}},
    {"action", "var(--gold)",
     {"ran", "fell", "jumped", "struck", "threw", "caught", "broke", "pulled", "pushed", "moved", "opened",
      "closed", "grabbed", "reached", "stepped"}},
    {"dialogue", "var(--blue)",
     {"said", "told", "asked", "replied", "whispered", "shouted", "answered", "spoke", "exclaimed", "called",
      "cried", "laughed", "murmured", "nodded"}},
    {"thought", "#9b82c8",
     {"thought", "knew", "felt", "believed", "wondered", "realized", "understood", "remembered", "imagined",
      "expected", "hoped", "feared", "supposed", "seemed"}},
    {"time", "var(--ink3)",
     {"then", "when", "before", "after", "during", "while", "suddenly", "finally", "already", "still", "always",
      "never", "again", "once", "later", "soon", "now"}},
    {"description", "var(--ink4)",
     {"like", "seemed", "appeared", "looked", "felt", "sounded", "smelled", "tasted", "beautiful", "dark",
      "bright", "small", "large", "long", "short", "old", "young", "cold", "warm", "soft", "hard", "quiet",
      "loud"}},
};

}  // namespace pelio::analysis
