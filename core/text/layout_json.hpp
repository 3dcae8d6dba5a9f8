#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_registry.hpp"
#include "text/contents_list.hpp"
#include "text/plain_text_layout.hpp"

namespace pelio::text {

// JSON forms of a text layout for the page; every offset counts UTF-16
// code units of the text it refers to.
shell::Json spans_json(const std::vector<TextSpan>& spans);
shell::Json chapters_json(const std::vector<Chapter>& chapters);
shell::Json toc_json(const std::vector<ContentsEntry>& entries);
// Entries at pages proportional to their rank: for chapters shared out by
// length, whose place in the text says nothing about their page.
shell::Json rank_toc_json(const std::vector<Chapter>& chapters, size_t page_count);
shell::Json optional_json(const std::optional<std::string>& value);

// {title, chapters, pages, toc} of a plain text (what `text_layout` answers).
shell::Json layout_json(std::string_view utf8);

}  // namespace pelio::text
