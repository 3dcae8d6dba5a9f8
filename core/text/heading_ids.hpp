#pragma once
#include <map>
#include <string>
#include <string_view>

namespace pelio::text {

// Anchors for a document's headings, made as GitHub makes them, so links
// written for GitHub (`[Install](#install)`) find their heading: the text in
// lower case, without punctuation or symbols, spaces turned into hyphens;
// a repeated anchor gets "-1", "-2" … in order.
class HeadingIds {
 public:
  std::string next(std::string_view heading_text);

 private:
  std::map<std::string, int, std::less<>> uses_;
};

}  // namespace pelio::text
