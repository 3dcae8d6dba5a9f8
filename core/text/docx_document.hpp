#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/blob_store.hpp"
#include "text/chapter_detection.hpp"
#include "text/docx_package.hpp"
#include "text/text_span.hpp"

namespace pelio::text {

inline constexpr size_t kDocxChapterTitleUnits = 80;
inline constexpr std::string_view kDocxEmptyMessage = "DOCX appears empty or unreadable";

// A Word document ready to show, or the reason it cannot be shown that the
// reader reports as it stands (the signature and emptiness checks: a
// document with neither text nor pictures is empty; a short one is not).
struct DocxDocument {
  enum class Problem { None, LegacyDoc, PasswordProtected, NotDocx, Empty };
  Problem problem = Problem::None;
  std::string message;  // the text to show for a problem

  std::string text;                 // raw text
  std::optional<std::string> html;  // sanitised HTML, when the conversion gave one
  // Pages as UTF-16 ranges: of `html` (groups of 8 top-level blocks) when
  // there is HTML, else of `text` (600-word pages).
  std::vector<TextSpan> pages;
  // From h1-h3 headings (the raw text shared out evenly by length), else
  // 3000-word sections; ranges are UTF-16 offsets into `text`.
  std::vector<Chapter> chapters;
  // The open package, for its pictures (none for a problem).
  std::shared_ptr<const DocxPackage> package;
};

// Checks the signature, converts, sanitises and paginates. A picture's src
// becomes `picture_url_prefix` followed by its percent-encoded package path;
// without a prefix pictures have no src. Damaged packages throw
// std::runtime_error (or archive::ArchiveError) with the reason.
DocxDocument open_docx(const shell::BlobPtr& blob, std::string_view picture_url_prefix = {});

}  // namespace pelio::text
