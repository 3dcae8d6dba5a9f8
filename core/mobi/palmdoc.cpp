#include "mobi/palmdoc.hpp"

namespace pelio::mobi {

std::string decompress_palmdoc(std::string_view record, size_t limit) {
  std::string out;
  out.reserve(record.size() * 2 < limit ? record.size() * 2 : limit);
  const auto* in = reinterpret_cast<const unsigned char*>(record.data());
  const size_t size = record.size();
  for (size_t i = 0; i < size && out.size() < limit; ++i) {
    const unsigned b = in[i];
    if (b >= 0x01 && b <= 0x08) {
      const size_t run = std::min<size_t>(b, size - i - 1);
      out.append(record.data() + i + 1, run);
      i += run;
    } else if (b <= 0x7F) {
      out.push_back(char(b));
    } else if (b <= 0xBF) {
      if (i + 1 >= size) break;
      const unsigned n = in[++i];
      const size_t distance = (((b << 8) | n) >> 3) & 0x7FF;
      const size_t length = (n & 7) + 3;
      const size_t base = out.size();
      for (size_t k = 0; k < length; ++k) {
        const bool inside = distance != 0 && distance <= base;
        const char copied = inside ? out[base - distance + k] : ' ';
        out.push_back(copied == '\0' ? ' ' : copied);
      }
    } else {
      out.push_back(' ');
      out.push_back(char(b ^ 0x80));
    }
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace pelio::mobi
