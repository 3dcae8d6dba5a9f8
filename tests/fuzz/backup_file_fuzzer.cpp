// A .pelio backup from anywhere: read and checked. Whatever the reader
// keeps must obey the rules the merge relies on.
#include <cmath>

#include "backup/backup_reader.hpp"
#include "fuzz_input.hpp"
#include "storage/book_file_store.hpp"
#include "util/utf.hpp"

namespace {

using pelio::backup::Json;

void check_book(const Json& book) {
  const auto& id = book.at("id");
  if (!id.is_string() || !pelio::storage::is_valid_book_id(id.get<std::string>())) pelio::fuzz::fail("book kept with a bad id", id.dump());
  const auto& cover = book.at("cover");
  if (!cover.is_null() && !(cover.is_string() && pelio::backup::is_image_data_url(cover.get<std::string>()))) {
    pelio::fuzz::fail("cover kept that is not an image data URL");
  }
  for (const auto* field : {"size", "addedAt", "lastOpened", "lastPage", "totalPages", "wordCount"}) {
    if (!book.at(field).is_number_integer() || book.at(field).get<int64_t>() < 0) pelio::fuzz::fail("book number out of rule", field);
  }
  if (!book.at("name").is_string()) pelio::fuzz::fail("book without a name");
}

void check_settings(const Json& settings) {
  for (const auto& [field, value] : settings.items()) {
    if (!value.is_null() && !value.is_string()) pelio::fuzz::fail("setting kept that is not text", field);
  }
  for (const auto* field : {"fontSize", "lineHeight", "maxWidth"}) {
    const auto& value = settings.at(field);
    if (value.is_null()) continue;
    const double number = std::stod(value.get<std::string>());
    if (!std::isfinite(number)) pelio::fuzz::fail("typography value not finite", field);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelio::backup::BackupFile backup;
  try {
    backup = pelio::backup::read_backup(pelio::fuzz::as_text(data, size));
  } catch (const pelio::backup::BackupError&) {
    return 0;
  }
  for (const auto& book : backup.books) check_book(book);
  for (const auto& [id, folder] : backup.book_folders) {
    if (!pelio::storage::is_valid_book_id(id) || folder.empty()) pelio::fuzz::fail("book folder kept with a bad id or name");
  }
  for (const auto& [id, text] : backup.full_texts) {
    if (!pelio::storage::is_valid_book_id(id)) pelio::fuzz::fail("text kept with a bad id");
    if (pelio::util::utf16_length(text) > pelio::backup::kMaxFullTextUnits) pelio::fuzz::fail("text longer than the cap");
  }
  check_settings(backup.page_parts.at("settings"));
  for (const auto& [colour, label] : backup.page_parts.at("hlLabels").items()) {
    if (!label.is_string()) pelio::fuzz::fail("label kept that is not text", colour);
  }
  return 0;
}
