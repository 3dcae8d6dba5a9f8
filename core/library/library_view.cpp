#include "library/library_view.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace pelio::library {
namespace {

constexpr const char* kSorts[] = {"recent", "added", "title", "progress", "shared"};

std::string text_field(const Json& args, const char* key) {
  const auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

struct CollatorCloser {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

// Collation keys in the root locale: comparing two keys bytewise orders
// the texts as the collator would, without collating on every comparison.
std::vector<std::string> title_keys(const std::vector<ShelfBook>& books) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCollator, CollatorCloser> collator(ucol_open("", &status));
  std::vector<std::string> keys;
  keys.reserve(books.size());
  for (const auto& book : books) {
    if (U_FAILURE(status)) {
      keys.push_back(book.sort_title);
      continue;
    }
    std::vector<UChar> text(book.sort_title.size() + 1);
    int32_t length = 0;
    UErrorCode convert = U_ZERO_ERROR;
    u_strFromUTF8Lenient(text.data(), int32_t(text.size()), &length, book.sort_title.data(), int32_t(book.sort_title.size()), &convert);
    std::string key(64, '\0');
    int32_t needed = ucol_getSortKey(collator.get(), text.data(), length, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (needed > int32_t(key.size())) {
      key.resize(size_t(needed));
      ucol_getSortKey(collator.get(), text.data(), length, reinterpret_cast<uint8_t*>(key.data()), needed);
    }
    key.resize(needed > 0 ? size_t(needed - 1) : 0);  // without the closing zero
    keys.push_back(std::move(key));
  }
  return keys;
}

void order_books(std::vector<ShelfBook>& books, const std::string& sort) {
  const auto newest = [](double ShelfBook::*field) {
    return [field](const ShelfBook& a, const ShelfBook& b) { return a.*field > b.*field; };
  };
  if (sort == "added") {
    std::stable_sort(books.begin(), books.end(), newest(&ShelfBook::added_at));
  } else if (sort == "progress") {
    std::stable_sort(books.begin(), books.end(), newest(&ShelfBook::progress));
  } else if (sort == "title") {
    const auto keys = title_keys(books);
    std::vector<size_t> order(books.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<ShelfBook> sorted;
    sorted.reserve(books.size());
    for (const size_t i : order) sorted.push_back(std::move(books[i]));
    books = std::move(sorted);
  } else {
    std::stable_sort(books.begin(), books.end(), newest(&ShelfBook::last_opened));
  }
}

bool keep(const ShelfBook& book, const ViewQuery& query) {
  if (query.sort == "shared" && !book.from_pel) return false;
  if (!query.status.empty() && book.read_status != query.status) return false;
  return query.subject.empty() || book.has_subject(query.subject);
}

ViewOrder in_sections(std::vector<ShelfBook> books, const std::vector<std::string>& folders) {
  struct Section {
    std::string name;
    std::vector<std::string> ids;
  };
  std::vector<Section> sections;
  std::unordered_map<std::string, size_t> index;
  const auto section_of = [&](const std::string& name) -> Section& {
    const auto [it, added] = index.try_emplace(name, sections.size());
    if (added) sections.push_back({name, {}});
    return sections[it->second];
  };
  for (auto& book : books) section_of(book.section).ids.push_back(std::move(book.id));
  for (const auto& folder : folders) section_of(folder);
  const auto rank = [](const Section& section) {
    return section.name == kUncategorised ? -1 : static_cast<long long>(section.ids.size());
  };
  std::stable_sort(sections.begin(), sections.end(), [&](const Section& a, const Section& b) { return rank(a) > rank(b); });
  ViewOrder view;
  view.grouped = true;
  for (auto& section : sections) {
    view.sections.push_back({section.name, section.ids.size()});
    std::move(section.ids.begin(), section.ids.end(), std::back_inserter(view.ids));
  }
  return view;
}

}  // namespace

ViewQuery ViewQuery::from_json(const Json& args) {
  ViewQuery query;
  const std::string sort = text_field(args, "sort");
  if (std::find(std::begin(kSorts), std::end(kSorts), sort) != std::end(kSorts)) query.sort = sort;
  query.status = text_field(args, "status");
  query.subject = text_field(args, "subject");
  if (const auto it = args.find("grouped"); it != args.end() && it->is_boolean()) query.grouped = it->get<bool>();
  if (const auto it = args.find("folders"); it != args.end() && it->is_array())
    for (const auto& folder : *it)
      if (folder.is_string()) query.folders.push_back(folder.get<std::string>());
  return query;
}

std::string ViewQuery::key() const {
  return Json{{"sort", sort}, {"status", status}, {"subject", subject}, {"grouped", grouped}, {"folders", folders}}.dump();
}

ViewOrder arrange_books(std::vector<ShelfBook> books, const ViewQuery& query) {
  std::erase_if(books, [&](const ShelfBook& book) { return !keep(book, query); });
  order_books(books, query.sort);
  if (query.grouped && (books.size() > 1 || !query.folders.empty())) return in_sections(std::move(books), query.folders);
  ViewOrder view;
  view.ids.reserve(books.size());
  for (auto& book : books) view.ids.push_back(std::move(book.id));
  return view;
}

}  // namespace pelio::library
