#pragma once
#include <string>

#include "bundle/bundle_format.hpp"

namespace pelio::bundle {

// What the README of a bundle summarises.
struct ReadmeFacts {
  std::string title;
  std::string file_name;
  std::string local_date;  // the day of the export, local time
  int64_t words = 0;
  Json fk_grade;           // a number, or null when the book was not analysed
  Json highlights;         // the bundle's highlight records
  Json bookmarks;
  Json hl_labels;          // colour -> label
  Json themes;             // the analysis's themes ({theme, strength}), or null
  Json subjects;           // names
};

// The Markdown summary a person reads when unpacking a bundle by hand.
std::string bundle_readme(const ReadmeFacts& facts);

// 14280 -> "14,280".
std::string grouped_number(int64_t value);

// A number as JavaScript writes it: 8 for 8.0, 8.25 for 8.25.
std::string js_number(double value);

}  // namespace pelio::bundle
