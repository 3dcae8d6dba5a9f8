#include "mobi/book_text.hpp"

#include <array>

#include "util/gumbo_tree.hpp"
#include "util/html_nesting.hpp"
#include "util/work_deadline.hpp"
#include "util/utf.hpp"

namespace pelio::mobi {
namespace {

constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

enum class Break { None, Space, Line, Paragraph };

Break break_of(const GumboNode& node) {
  const GumboElement& element = node.v.element;
  switch (element.tag) {
    case GUMBO_TAG_BR:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
      return Break::Line;
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
      return Break::Space;
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_FIGURE:
      return Break::Paragraph;
    case GUMBO_TAG_UNKNOWN: {
      // Mobipocket's own <mbp:pagebreak/> and friends.
      GumboStringPiece name = element.original_tag;
      gumbo_tag_from_original_text(&name);
      const std::string_view tag(name.data, name.length);
      return tag.starts_with("mbp:") ? Break::Paragraph : Break::None;
    }
    default:
      return Break::None;
  }
}

bool skipped(const GumboNode& node) {
  const GumboTag tag = node.v.element.tag;
  return tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_TEMPLATE;
}

// Collects text with breaks that only take effect before the next text, so
// no run of blocks leaves a pile of empty lines.
class TextCollector {
 public:
  void text(std::string_view piece, bool preformatted) {
    for (const char c : piece) {
      const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
      if (preformatted && c == '\n') {
        request(Break::Line);
        continue;
      }
      if (space) {
        request(Break::Space);
        continue;
      }
      flush();
      out_.push_back(c);
    }
  }
  void request(Break wanted) {
    if (wanted > pending_) pending_ = wanted;
  }
  std::string take() { return std::move(out_); }

 private:
  void flush() {
    if (!out_.empty()) {
      if (pending_ == Break::Paragraph) out_ += "\n\n";
      else if (pending_ == Break::Line) out_ += '\n';
      else if (pending_ == Break::Space) out_ += ' ';
    }
    pending_ = Break::None;
  }
  std::string out_;
  Break pending_ = Break::None;
};

void collect(const GumboNode& node, TextCollector& out, bool preformatted) {
  if (node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE || node.type == GUMBO_NODE_CDATA) {
    out.text(node.v.text.text, preformatted);
    return;
  }
  if (node.type != GUMBO_NODE_ELEMENT || skipped(node)) return;
  util::check_work_deadline();
  const Break boundary = break_of(node);
  const bool pre = preformatted || node.v.element.tag == GUMBO_TAG_PRE;
  out.request(boundary);
  const GumboVector& children = node.v.element.children;
  for (unsigned i = 0; i < children.length; ++i) collect(*static_cast<const GumboNode*>(children.data[i]), out, pre);
  out.request(boundary);
}

}  // namespace

std::string windows_1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) out.push_back(c);
    else if (byte < 0xA0) util::append_utf8(out, kHighControls[byte - 0x80]);
    else util::append_utf8(out, byte);
  }
  return out;
}

std::string decode_book_text(std::string_view bytes, uint32_t encoding) {
  return encoding == 65001 ? util::sanitize_utf8(bytes) : windows_1252_to_utf8(bytes);
}

bool looks_like_html(std::string_view text) {
  return text.find("<html") != std::string_view::npos || text.find("<HTML") != std::string_view::npos ||
         text.find("<body") != std::string_view::npos;
}

std::string html_to_text(std::string_view html) {
  const util::GumboTree tree = util::parse_html(util::html_options_without_errors(), html);
  if (!tree) return {};
  TextCollector out;
  collect(*tree->root, out, false);
  // Gumbo writes a numeric reference past 2^31 as a byte that is not UTF-8.
  return util::to_valid_utf8(out.take());
}

}  // namespace pelio::mobi
