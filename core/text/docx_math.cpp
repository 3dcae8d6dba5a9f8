/*
 * Turns an Office Math tree into one line of plain text by a recursive walk that appends to a
 * string. Elements are matched by local name and add their own notation, pass through to their
 * children or, for properties, add nothing. Fraction parts and scripts go through a nested writer
 * first, because their length decides on parentheses. A depth count goes along with the calls, and
 * past its limit an iterative walk takes over.
 */
#include "text/docx_math.hpp"

#include <string_view>

#include "text/ooxml.hpp"

namespace pelio::text {
namespace {

using ooxml::child;
using ooxml::local_name;

// The root has depth 0 and nested calls add at least one, so depths 0 to 48 keep their notation
// and depth 49 is flattened. Without this bound, deeply nested input could overflow the stack.
constexpr int kMaxDepth = 48;

class MathWriter {
 public:
  std::string write(const pugi::xml_node& node) {
    append(node, 0);
    return std::move(out_);
  }

 private:
  void append(const pugi::xml_node& node, int depth) {
    if (depth > kMaxDepth) return append_all_text(node);
    const std::string_view name = local_name(node);
    if (name == "t") {
      out_ += node.text().get();
    } else if (name == "f") {
      group(child(node, "num"), depth);
      out_ += '/';
      group(child(node, "den"), depth);
    } else if (name == "sSup" || name == "sSub" || name == "sSubSup" || name == "sPre") {
      // Scripts follow the base in a fixed order, whatever their order in the document: base x,
      // sub i and sup 2 give x_i^2. This also holds for sPre, whose scripts are drawn before the
      // base.
      append(child(node, "e"), depth + 1);
      if (const pugi::xml_node sub = child(node, "sub")) script('_', sub, depth);
      if (const pugi::xml_node sup = child(node, "sup")) script('^', sup, depth);
    } else if (name == "rad") {
      out_ += "\u221A";
      const pugi::xml_node degree = child(node, "deg");
      // Brackets are written only for a degree with content that does not open with ctrlPr: degree
      // 3 over x gives √[3](x), an empty degree gives √(x).
      if (degree && !degree.first_child().empty() && local_name(degree.first_child()) != "ctrlPr") {
        out_ += '[';
        append(degree, depth + 1);
        out_ += ']';
      }
      out_ += '(';
      append(child(node, "e"), depth + 1);
      out_ += ')';
    } else if (name == "d") {
      delimiter(node, depth);
    } else if (name == "nary") {
      out_ += property(node, "naryPr", "chr", "\u222B");
      if (const pugi::xml_node sub = child(node, "sub")) script('_', sub, depth);
      if (const pugi::xml_node sup = child(node, "sup")) script('^', sup, depth);
      out_ += ' ';
      append(child(node, "e"), depth + 1);
    } else if (name == "m") {
      matrix(node, depth);
    } else if (name == "eqArr") {
      separated(node, "e", "; ", depth);
    } else if (name.ends_with("Pr")) {
      // properties carry no text
    } else {
      for (const pugi::xml_node& c : node.children())
        if (c.type() == pugi::node_element) append(c, depth + 1);
    }
  }

  // A fraction part or script: parenthesised when it is more than one character.
  void group(const pugi::xml_node& node, int depth) {
    MathWriter inner;
    inner.append(node, depth + 1);
    size_t characters = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter is
    // still one character. 12 over x becomes (12)/x, while x squared stays x^2.
    for (const char c : inner.out_) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (characters <= 1) {
      out_ += inner.out_;
    } else {
      out_ += '(' + inner.out_ + ')';
    }
  }

  void script(char mark, const pugi::xml_node& node, int depth) {
    out_ += mark;
    group(node, depth);
  }

  void delimiter(const pugi::xml_node& node, int depth) {
    out_ += property(node, "dPr", "begChr", "(");
    separated(node, "e", property(node, "dPr", "sepChr", "|"), depth);
    out_ += property(node, "dPr", "endChr", ")");
  }

  // Cells apart by a space, rows by a semicolon: (1 0; 0 1).
  void matrix(const pugi::xml_node& node, int depth) {
    bool first = true;
    for (const pugi::xml_node& row : node.children()) {
      if (local_name(row) != "mr") continue;
      if (!first) out_ += "; ";
      first = false;
      separated(row, "e", " ", depth + 1);
    }
  }

  // The children named `name`, with `separator` between them.
  void separated(const pugi::xml_node& node, std::string_view name, std::string_view separator, int depth) {
    bool first = true;
    for (const pugi::xml_node& c : node.children()) {
      if (local_name(c) != name) continue;
      if (!first) out_ += separator;
      first = false;
      append(c, depth + 1);
    }
  }

  // m:<properties>/m:<name> m:val, `fallback` when absent.
  static std::string property(const pugi::xml_node& node, std::string_view properties, std::string_view name,
                              std::string_view fallback) {
    // The fallback stands in only for a missing element. One that is present with an empty val
    // yields an empty string, so a delimiter can be left invisible on one side.
    const pugi::xml_node p = child(child(node, properties), name);
    return std::string(p ? ooxml::attribute(p, "val") : fallback);
  }

  // Past the depth limit only the text is kept, without recursion.
  void append_all_text(const pugi::xml_node& node) {
    for (pugi::xml_node n = node.first_child(); n && n != node;) {
      // The walk then descends into the t as well, but its character data is not an element, so
      // nothing is added twice.
      if (n.type() == pugi::node_element && local_name(n) == "t") out_ += n.text().get();
      if (n.first_child()) {
        n = n.first_child();
        continue;
      }
      while (n != node && !n.next_sibling()) n = n.parent();
      if (n != node) n = n.next_sibling();
    }
  }

  std::string out_;
};

}  // namespace

std::string omml_linear_text(const pugi::xml_node& math) { return MathWriter().write(math); }

}  // namespace pelio::text
