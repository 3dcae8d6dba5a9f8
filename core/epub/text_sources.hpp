#pragma once
#include <optional>
#include <string>
#include <vector>

#include "epub/epub_package.hpp"
#include "epub/media_types.hpp"

namespace pelio::epub {

// The document a reading-order item takes its text from.
struct TextSource {
  std::string path;  // archive path
  std::string href;  // as written in the package document
  DocumentKind kind;
  // A fallback document that an earlier item already takes its text from
  // (several images sharing one fallback): its text is read once.
  bool repeated = false;
};

// One entry per spine item: the item itself when it is a document, else the
// first document along its chain of manifest fallbacks; nullopt when the
// chain holds none (an image, audio, video or data item is never read as
// text). Broken and circular chains end without a source. A fallback
// document met again is marked `repeated`.
std::vector<std::optional<TextSource>> spine_text_sources(const PackageDocument& package);

}  // namespace pelio::epub
