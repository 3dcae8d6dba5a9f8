#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelio::fuzz {

// Parses HTML the way the page will and returns what makes it unsafe to
// show: an element that runs or submits something (script, frames, forms
// and controls, objects, base, meta, link), an event handler attribute, or
// a javascript:, vbscript: or data:text/html URL. nullopt when none.
std::optional<std::string> unsafe_markup(std::string_view html);

}  // namespace pelio::fuzz
