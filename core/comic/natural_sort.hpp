#pragma once
#include <string_view>

namespace pelio::comic {

// Name order for pages: runs of digits compare by their numeric value
// ("page2" before "page10"), other characters without regard to ASCII case;
// names equal that way fall back to plain byte order, so the order is total.
bool natural_less(std::string_view a, std::string_view b);

}  // namespace pelio::comic
