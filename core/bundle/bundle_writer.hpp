#pragma once
#include <functional>
#include <string>

#include "bundle/bundle_format.hpp"
#include "shell/blob_store.hpp"

namespace pelio::bundle {

// Everything a bundle holds, as the page knows it.
struct BundleContents {
  shell::BlobPtr book;
  std::string file_type;   // the reader's type; "epub" when unknown
  std::string file_name;   // the open file's name
  std::string title;       // the book's title, else the cleaned file name
  Json highlights = Json::array();
  Json bookmarks = Json::array();
  Json hl_labels = Json::object();
  std::string hl_style;
  Json nlp;                // the analysis result, or null
  Json chapter_texts = Json::array();  // {title, href, ...} per chapter
  Json subjects = Json::array();
  Json content_hash;       // text or null
  int64_t total_pages = 0;
  int64_t last_page = 1;
  std::string exported_at;  // ISO 8601 UTC
  std::string local_date;   // for the README
};

// The bundle's bytes: the six entries in their order, DEFLATE level 6, the
// JSON fields in the order readers of the format expect. `progress` hears
// the fraction compressed.
std::string build_bundle(const BundleContents& contents, const std::function<void(double)>& progress = {});

// The analysis fields a bundle carries, `topWords` cut to its first 100.
OrderedJson bundle_nlp(const Json& nlp);

}  // namespace pelio::bundle
