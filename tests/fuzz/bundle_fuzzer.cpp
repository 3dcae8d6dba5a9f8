// A .pel bundle from anywhere: taken apart and checked. Whatever it claims,
// the book must be of a book type under a plain name of that type, and the
// sandbox may hold only records the rules allow.
#include <set>

#include "bundle/book_names.hpp"
#include "bundle/bundle_reader.hpp"
#include "bundle/sandbox_records.hpp"
#include "fuzz_input.hpp"

namespace {

using pelio::bundle::Json;

void check_name(const pelio::bundle::OpenedBundle& opened) {
  if (!pelio::bundle::is_book_type(opened.file_type)) pelio::fuzz::fail("inner file of a non-book type", opened.file_type);
  const std::string& name = opened.book_name;
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.front() == '.') {
    pelio::fuzz::fail("inner name not a plain file name", name);
  }
  if (pelio::bundle::plain_book_name(name, opened.file_type) != name) pelio::fuzz::fail("inner name without its type's extension", name);
}

void check_highlights(const Json& highlights) {
  static const std::set<std::string> colours{"yellow", "teal", "rose", "blue"};
  for (const Json& h : highlights) {
    if (!h.at("text").is_string() || h.at("text").get_ref<const std::string&>().empty()) pelio::fuzz::fail("highlight without text");
    if (!colours.contains(h.at("color").get<std::string>())) pelio::fuzz::fail("highlight colour outside the four");
    if (h.contains("page") && (!h["page"].is_number_integer() || h["page"].get<int64_t>() < 1)) pelio::fuzz::fail("bad page");
    if (h.contains("_integrated")) pelio::fuzz::fail("unknown field kept");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelio::bundle::OpenedBundle opened;
  try {
    opened = pelio::bundle::read_bundle(pelio::shell::make_memory_blob(std::string(pelio::fuzz::as_text(data, size))));
  } catch (const pelio::bundle::BundleError&) {
    return 0;
  }
  check_name(opened);
  check_highlights(opened.sandbox.at("highlights"));
  for (const Json& b : opened.sandbox.at("bookmarks")) {
    if (!b.at("label").is_string() || !b.at("page").is_number_integer()) pelio::fuzz::fail("bookmark kept out of rule");
  }
  if (opened.sandbox.at("highlights").size() > pelio::bundle::kMaxSandboxRecords) pelio::fuzz::fail("too many records kept");
  return 0;
}
