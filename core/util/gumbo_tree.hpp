#pragma once
#include <gumbo.h>

#include <memory>
#include <string_view>

namespace pelio::util {

struct GumboOutputDeleter {
  void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

// A parsed HTML document; null when Gumbo could not parse the text.
using GumboTree = std::unique_ptr<GumboOutput, GumboOutputDeleter>;

inline GumboTree parse_html(const GumboOptions& options, std::string_view html) {
  return GumboTree(gumbo_parse_with_options(&options, html.data(), html.size()));
}

}  // namespace pelio::util
