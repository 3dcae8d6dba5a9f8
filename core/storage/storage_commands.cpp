/*
 * Registers the handlers for library records, stored texts, content hashes, book files and
 * printing. The database handlers share one DatabaseServices through a captured shared pointer and
 * run their store work inside database_call, which turns store failures into command failures.
 * Nearly all arguments are checked before that step, so a malformed call fails before the database
 * is touched. File bytes travel by blob id through context.blobs instead of inside the JSON.
 * Handlers that need the context hold it by reference, so it must outlive them.
 */
#include "storage/storage_commands.hpp"

#include <memory>
#include <optional>

#include "storage/book_file_store.hpp"
#include "storage/content_hash.hpp"
#include "storage/full_text_store.hpp"
#include "storage/library_database.hpp"
#include "storage/library_organising.hpp"
#include "storage/library_store.hpp"
#include "storage/print_files.hpp"
#include "util/utf.hpp"

namespace pelio::storage {
namespace {

using shell::CommandError;
using shell::Json;
using shell::require_field;
using shell::require_string;

// The library database and the two stores built on it, shared by the
// commands that use them.
struct DatabaseServices {
  explicit DatabaseServices(std::filesystem::path file) : database(std::move(file)), library(database), texts(database) {}
  // Must stay declared before the two stores: members are initialised in declaration order,
  // whatever the initialiser list says, and both stores are built from this one. Destruction runs
  // the other way, so the stores go first.
  LibraryDatabase database;
  LibraryStore library;
  FullTextStore texts;
};
using Services = std::shared_ptr<DatabaseServices>;

// Runs a database step, turning SQLite's and the record checks' failures
// into command failures with the same text.
template <class Work>
Json database_call(Work&& work) {
  // Only these two exception types are converted; others leave unchanged. The SQLite result code
  // is dropped here, so a caller sees the message alone.
  try {
    return work();
  } catch (const SqliteError& error) {
    throw CommandError(error.what());
  } catch (const std::invalid_argument& error) {
    throw CommandError(error.what());
  }
}

size_t search_limit(const Json& args) {
  const auto it = args.find("limit");
  if (it == args.end() || it->is_null()) return FullTextStore::kDefaultSearchLimit;
  // A float such as 5.0 or a string such as "5" is refused, while 0 is passed on as a limit of 0.
  // An unsigned value beyond the int64_t range reads as negative and is refused too.
  if (!it->is_number_integer() || it->get<int64_t>() < 0) throw CommandError("Argument limit must be a whole number");
  return static_cast<size_t>(it->get<int64_t>());
}

// A whole number argument, or nothing when it is missing or null.
std::optional<size_t> optional_count(const Json& args, const char* key) {
  // A present 0 comes back as 0, not as nothing, so callers can tell "none wanted" from "not
  // given".
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_number_integer() || it->get<int64_t>() < 0) throw CommandError(std::string("Argument ") + key + " must be a whole number");
  return static_cast<size_t>(it->get<int64_t>());
}

Json hit_to_json(const FullTextHit& hit) {
  Json ranges = Json::array();
  for (const auto& range : hit.ranges) ranges.push_back({{"start", range.start}, {"length", range.length}});
  return {{"id", hit.id}, {"snippet", hit.snippet}, {"ranges", std::move(ranges)}};
}

// Passed to both the search of the open document and the search of the stored texts, so the two
// are asked for the same number of hits per book.
constexpr size_t kHitsPerBook = 15;

std::optional<size_t> optional_length(const Json& args) {
  const auto it = args.find("length");
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_number_integer() || it->get<int64_t>() < 0) throw CommandError("Argument length must be a whole number");
  return static_cast<size_t>(it->get<int64_t>());
}

// Where a book's pages start in its text: ascending whole numbers, or none.
std::vector<size_t> page_offsets(const Json& args) {
  const auto it = args.find("pageOffsets");
  if (it == args.end() || it->is_null()) return {};
  // Builds the error without throwing it, so each check below throws at its own place with one
  // shared message.
  const auto fail = [] { return CommandError("Argument pageOffsets must be an ascending list of whole numbers"); };
  if (!it->is_array()) throw fail();
  std::vector<size_t> offsets;
  offsets.reserve(it->size());
  for (const auto& item : *it) {
    if (!item.is_number_integer() || item.get<int64_t>() < 0) throw fail();
    const auto offset = item.get<size_t>();
    // Equal neighbours are accepted: [0, 120, 120] passes, [0, 120, 90] fails at the 90.
    if (!offsets.empty() && offset < offsets.back()) throw fail();
    offsets.push_back(offset);
  }
  return offsets;
}

std::vector<std::string> string_list(const Json& args, const char* name) {
  const auto it = args.find(name);
  if (it == args.end() || it->is_null()) return {};
  if (!it->is_array()) throw CommandError(std::string("Argument ") + name + " must be a list");
  std::vector<std::string> items;
  for (const auto& item : *it) {
    // Entries that are not strings are skipped without an error: ["a", 3, "b"] gives a and b. Only
    // a value that is not a list at all fails.
    if (item.is_string()) items.push_back(item.get<std::string>());
  }
  return items;
}

Json book_hits_to_json(const BookSentenceHits& book) {
  Json hits = Json::array();
  for (const auto& hit : book.hits) {
    Json ranges = Json::array();
    for (const auto& range : hit.ranges) ranges.push_back({{"start", range.start}, {"length", range.length}});
    // The share of the text that lies before the sentence: position 250 in a length of 1000 gives
    // 0.25. An empty length gives 0 instead of a division by zero.
    const double fraction = book.length == 0 ? 0.0 : static_cast<double>(hit.position) / static_cast<double>(book.length);
    // The page is the one of the first match, which a page break may part from the start of its sentence.
    const size_t match_at = hit.position + (hit.ranges.empty() ? 0 : hit.ranges.front().start);
    // With a sentence at 990 whose first match starts 15 further on, the page is looked up for
    // 1005, so a page starting at 1000 is the one reported. Without page offsets the page is null.
    const Json page = book.page_offsets.empty() ? Json(nullptr) : Json(page_of_position(book.page_offsets, match_at));
    // Only the sentence is converted to UTF-8. Position and ranges go out as the search gave them,
    // so they must not be used as byte offsets into the converted sentence.
    hits.push_back({{"sentence", util::utf16_to_utf8(hit.sentence)},
                    {"position", hit.position},
                    {"fraction", fraction},
                    {"page", page},
                    {"ranges", std::move(ranges)}});
  }
  return {{"id", book.id}, {"length", book.length}, {"hits", std::move(hits)}};
}

// The open document is searched in the text the page holds (it may have no
// library id, or a stored text older than its last change), placed by the
// page offsets the page sends with it.
std::optional<BookSentenceHits> search_current(const Json& args, const std::string& query) {
  const auto it = args.find("current");
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) throw CommandError("Argument current must be an object");
  const auto id = require_string(*it, "id");
  const auto text = require_string(*it, "text");
  auto hits = find_sentence_hits_utf8(text, util::utf8_to_utf16(query), kHitsPerBook);
  // No hit means no entry for the open document in the result. The page offsets are read only
  // after this, so they are checked only when there is something to place.
  if (hits.empty()) return std::nullopt;
  // The length is counted in UTF-16 units, not in the UTF-8 bytes of text, because hit positions
  // are divided by it to give the fraction.
  return BookSentenceHits{id, util::utf16_length(text), std::move(hits), page_offsets(*it)};
}

// Each handler copies the shared pointer, so the services live as long as one handler does.
void register_library(shell::CommandRegistry& registry, const Services& services) {
  registry.add("lib_get", [services](const Json& args) {
    const auto id = require_string(args, "id");
    return database_call([&] { return services->library.get(id); });
  });
  registry.add("lib_get_all", [services](const Json&) { return database_call([&] { return services->library.get_all(); }); });
  // {"readOnly": true} when the library can be read but not changed (a read-only data folder).
  registry.add("lib_status", [services](const Json&) {
    return database_call([&] { return Json{{"readOnly", services->database.read_only()}}; });
  });
  registry.add("lib_check", [services](const Json&) {
    return database_call([&] { return Json(services->library.read_through()); });
  });
  registry.add("lib_find_by_hash", [services](const Json& args) {
    const auto hash = require_string(args, "hash");
    return database_call([&] { return services->library.id_with_content_hash(hash); });
  });
  registry.add("lib_titles", [services](const Json& args) {
    const Json& keys = require_field(args, "keys");
    if (!keys.is_array()) throw CommandError("Argument keys must be a list");
    std::vector<std::string> wanted;
    for (const auto& key : keys) {
      // Keys that are not strings are left out of the lookup instead of failing the whole call.
      if (key.is_string()) wanted.push_back(key.get<std::string>());
    }
    return database_call([&] { return services->library.titles_for_keys(wanted); });
  });
  registry.add("lib_put", [services](const Json& args) {
    const Json& record = require_field(args, "record");
    return database_call([&] {
      services->library.put(record);
      // database_call has to return a Json value, so commands without a result answer null.
      return Json(nullptr);
    });
  });
  registry.add("lib_delete", [services](const Json& args) {
    const auto id = require_string(args, "id");
    return database_call([&] {
      services->library.remove(id);
      return Json(nullptr);
    });
  });
  registry.add("lib_rename_folder", [services](const Json& args) {
    const auto from = require_string(args, "from");
    const auto to = require_string(args, "to");
    // The folder and subject commands work on the database through free functions, not through
    // LibraryStore, and hand back what those return.
    return database_call([&] { return Json(rename_folder(services->database, from, to)); });
  });
  registry.add("lib_clear_folder", [services](const Json& args) {
    const auto name = require_string(args, "name");
    return database_call([&] { return Json(clear_folder(services->database, name)); });
  });
  registry.add("lib_remove_subject", [services](const Json& args) {
    const auto subject = require_string(args, "subject");
    return database_call([&] { return Json(remove_subject(services->database, subject)); });
  });
  registry.add("lib_clear", [services](const Json&) {
    return database_call([&] {
      services->library.clear();
      return Json(nullptr);
    });
  });
}

void register_full_texts(shell::CommandRegistry& registry, const Services& services) {
  registry.add("ft_get", [services](const Json& args) {
    const auto id = require_string(args, "id");
    const auto max_chars = optional_count(args, "maxChars");
    return database_call([&] {
      // Tests whether maxChars was given, not its value: a maxChars of 0 still takes the head and
      // never loads the whole text through get.
      const auto text = max_chars ? services->texts.head(id, *max_chars) : services->texts.get(id);
      // Null means there is no text for this id; an empty stored text would come back as an empty
      // string.
      return text ? Json(*text) : Json(nullptr);
    });
  });
  registry.add("ft_put", [services](const Json& args) {
    const auto id = require_string(args, "id");
    const auto text = require_string(args, "text");
    const auto length = optional_length(args);
    // Read before the database step, so a bad list fails the command with nothing stored.
    const auto offsets = page_offsets(args);
    return database_call([&] {
      services->texts.put(id, text, length, offsets);
      return Json(nullptr);
    });
  });
  registry.add("ft_delete", [services](const Json& args) {
    const auto id = require_string(args, "id");
    return database_call([&] {
      services->texts.remove(id);
      return Json(nullptr);
    });
  });
  registry.add("ft_sentence_search", [services](const Json& args) {
    const auto query = require_string(args, "query");
    const auto ids = string_list(args, "ids");
    return database_call([&] {
      Json books = Json::array();
      // The open document comes first in the answer, ahead of the stored books. The ids are passed
      // on as the caller gave them, without taking this document's id out.
      if (auto current = search_current(args, query)) books.push_back(book_hits_to_json(*current));
      for (const auto& book : services->texts.sentence_search(query, ids, kHitsPerBook)) {
        books.push_back(book_hits_to_json(book));
      }
      return books;
    });
  });
  registry.add("ft_search", [services](const Json& args) {
    const auto query = require_string(args, "query");
    const auto limit = search_limit(args);
    return database_call([&] {
      Json hits = Json::array();
      for (const auto& hit : services->texts.search(query, limit)) hits.push_back(hit_to_json(hit));
      return hits;
    });
  });
}

void register_book_files(shell::CommandRegistry& registry, shell::CoreContext& context) {
  // One store serves the four book commands; each handler holds a share of it.
  const auto books = std::make_shared<BookFileStore>(context.paths.books_dir);
  registry.add("book_save", [books, &context](const Json& args) {
    const auto id = require_string(args, "id");
    // Checked before the blob is looked up, so a bad id is reported first and nothing is written.
    if (!is_valid_book_id(id)) throw CommandError("Invalid book id");
    const auto blob = context.blobs.get(require_string(args, "blobId"));
    books->save(id, blob->bytes());
    return Json(nullptr);
  });
  registry.add("book_load", [books, &context](const Json& args) {
    auto blob = books->load(require_string(args, "id"));
    // Taken before the blob is moved into the registry: the braces below are evaluated left to
    // right, so by the time "size" is filled in, blob no longer holds anything.
    const auto size = blob->size();
    return Json{{"blobId", context.blobs.add(std::move(blob))}, {"size", size}};
  });
  registry.add("book_delete", [books](const Json& args) {
    books->remove(require_string(args, "id"));
    return Json(nullptr);
  });
  registry.add("book_exists", [books](const Json& args) {
    // Unlike the other book commands, this one answers false when the id is missing or not a
    // string, instead of failing.
    const auto it = args.is_object() ? args.find("id") : args.end();
    return Json(it != args.end() && it->is_string() && books->exists(it->get_ref<const std::string&>()));
  });
}

void register_printing(shell::CommandRegistry& registry, shell::CoreContext& context) {
  registry.add("print_open", [&context](const Json& args) {
    const auto name = require_string(args, "name");
    const auto blob = context.blobs.get(require_string(args, "blobId"));
    return print_and_open(context.paths.print_dir, name, blob->bytes(), context.open);
  });
  registry.add("print_open_stored", [&context](const Json& args) {
    const auto id = require_string(args, "id");
    const auto name = require_string(args, "name");
    // Reads the book straight from the store, so the caller needs no blob id for it. The store is
    // a temporary that ends with this line; the loaded blob is kept until printing has been handed
    // its bytes.
    const auto stored = BookFileStore(context.paths.books_dir).load(id);
    return print_and_open(context.paths.print_dir, name, stored->bytes(), context.open);
  });
}

}  // namespace

void register_storage_commands(shell::CommandRegistry& registry, shell::CoreContext& context) {
  // The local pointer ends with this function; the copies in the handlers keep the services alive.
  const auto services = std::make_shared<DatabaseServices>(context.paths.config_dir / "pelio.db");
  register_library(registry, services);
  register_full_texts(registry, services);
  // Uses no database, so it runs outside database_call. Null means that no hash could be given for
  // these bytes.
  registry.add("content_hash", [&context](const Json& args) {
    const auto blob = context.blobs.get(require_string(args, "blobId"));
    const auto hash = compute_content_hash(blob->bytes());
    return hash ? Json(*hash) : Json(nullptr);
  });
  register_book_files(registry, context);
  register_printing(registry, context);
}

}  // namespace pelio::storage
