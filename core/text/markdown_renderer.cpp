#include "text/markdown_renderer.hpp"

#include <md4c.h>

#include <cctype>
#include <map>
#include <vector>
#include <cstdio>
#include <stdexcept>

#include "text/html_sanitizer.hpp"
#include "text/url_policy.hpp"
#include "util/utf.hpp"
#include "text/html_escape.hpp"

namespace pelio::text {
namespace {

// Percent-encodes what does not belong in a URL, as Markdown renderers do.
void append_url(std::string& out, std::string_view url) {
  static constexpr std::string_view kKept = "~-_.+!*(),%#@?=;:/$";
  for (unsigned char c : url) {
    if (std::isalnum(c) || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else if (c == '&') {
      out += "&amp;";
    } else {
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
}

void append_code_point(std::string& out, unsigned cp) {
  // NUL is never passed through (CommonMark replaces it).
  util::append_utf8(out, cp == 0 ? 0xFFFD : cp);
}

// "&#123;" / "&#x1F600;" -> its UTF-8 text.
std::string numeric_entity(std::string_view entity) {
  const bool hex = entity.size() > 3 && (entity[2] == 'x' || entity[2] == 'X');
  unsigned cp = 0;
  for (char c : entity.substr(hex ? 3 : 2, entity.size() - (hex ? 4 : 3))) {
    const unsigned digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    cp = cp * (hex ? 16 : 10) + digit;
    if (cp > 0x10FFFF) cp = 0x110000;  // stays invalid, never overflows
  }
  std::string out;
  append_code_point(out, cp);
  return out;
}

bool is_numeric_entity(std::string_view entity) { return entity.size() > 3 && entity[1] == '#'; }

// Raw HTML with the tags that would hide the rest of the document (an
// unclosed <style>, <title>, <textarea> … in prose) turned into text, the
// way GitHub's tag filter does.
std::string filter_hiding_tags(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] != '<') {
      out += html[i];
      continue;
    }
    size_t name_start = i + 1;
    if (name_start < html.size() && html[name_start] == '/') ++name_start;
    size_t name_end = name_start;
    while (name_end < html.size() && std::isalnum(static_cast<unsigned char>(html[name_end]))) ++name_end;
    const bool ends_name = name_end == html.size() || std::isspace(static_cast<unsigned char>(html[name_end])) ||
                           html[name_end] == '>' || html[name_end] == '/';
    std::string name(html.substr(name_start, name_end - name_start));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out += name_end > name_start && ends_name && hides_following_content(name) ? "&lt;" : "<";
  }
  return out;
}

class MarkdownWriter {
 public:
  explicit MarkdownWriter(size_t max_output_bytes) : max_output_bytes_(max_output_bytes) {}

  RenderedMarkdown render(std::string_view source) {
    // md4c 0.4 reads a byte past a source that does not end with a line break.
    std::string terminated;
    if (!source.empty() && source.back() != '\n') {
      terminated.reserve(source.size() + 1);
      terminated.append(source).push_back('\n');
      source = terminated;
    }
    html_.reserve(source.size() + source.size() / 4);
    text_.reserve(source.size());
    const MD_PARSER parser{0, MD_DIALECT_GITHUB, &enter_block, &leave_block, &enter_span, &leave_span,
                           &on_text, nullptr, nullptr};
    if (md_parse(source.data(), static_cast<MD_SIZE>(source.size()), &parser, this) != 0) {
      if (too_large()) {
        throw std::runtime_error("the document is too large to show: it converts to more than " +
                                 std::to_string(max_output_bytes_ >> 20) + " MB");
      }
      throw std::runtime_error("the Markdown could not be converted");
    }
    if (!needs_sanitizer_) return {std::move(html_), std::move(text_)};
    SanitizedHtml clean = sanitize_html(html_);
    return {std::move(clean.html), std::move(clean.text)};
  }

 private:
  static MarkdownWriter& self(void* userdata) { return *static_cast<MarkdownWriter*>(userdata); }

  bool too_large() const { return html_.size() + alt_.size() > max_output_bytes_; }
  // What a callback answers md4c: anything but 0 stops the parse.
  int carry_on() const { return too_large() ? 1 : 0; }

  // Structural markup together with the line breaks it places between blocks
  // (they are text nodes of the page, so they belong to the text too).
  void markup(std::string_view html, bool newline = false) {
    html_ += html;
    if (newline) {
      html_ += '\n';
      text_ += '\n';
    }
  }

  void content(std::string_view text) {
    if (image_depth_ > 0) {
      alt_text_ += text;
      return append_html_escaped(alt_, text);
    }
    append_html_escaped(html_, text, false);
    text_ += text;
  }

  std::string entity_text(std::string_view entity) {
    if (is_numeric_entity(entity)) return numeric_entity(entity);
    auto known = named_entities_.find(std::string(entity));
    if (known == named_entities_.end())
      known = named_entities_.emplace(std::string(entity), decode_character_reference(entity)).first;
    return known->second;
  }

  // An attribute's text with its entities decoded (it is escaped once, when
  // it is written).
  std::string attribute_text(const MD_ATTRIBUTE& attribute) {
    std::string out;
    for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
      const std::string_view part(attribute.text + attribute.substr_offsets[i],
                                  attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
      if (attribute.substr_types[i] == MD_TEXT_NULLCHAR) {
        append_code_point(out, 0);
      } else if (attribute.substr_types[i] == MD_TEXT_ENTITY) {
        out += entity_text(part);
      } else {
        out += part;
      }
    }
    return out;
  }

  void close_link() {
    if (open_links_.empty()) return;
    const LinkMarkup opened = open_links_.back();
    open_links_.pop_back();
    if (opened == LinkMarkup::Span) markup("</span>");
    if (opened == LinkMarkup::Anchor) markup("</a>");
  }

  // A link to a file next to the document cannot be followed from here: its
  // text stays, with the target as a tooltip.
  void open_link(const MD_SPAN_A_DETAIL& link) {
    const std::string url = normalize_url(attribute_text(link.href));
    const bool local = !url.starts_with('#') && is_relative_path(url);
    open_links_.push_back(local ? LinkMarkup::Span : LinkMarkup::Anchor);
    if (local) {
      html_ += "<span class=\"doc-local-link\" title=\"";
      append_html_escaped(html_, local_tooltip(url, link.title));
      html_ += "\">";
      return;
    }
    html_ += "<a";
    if (is_allowed_link(url)) {
      html_ += " href=\"";
      append_url(html_, url.starts_with('#') && url.size() > 1 ? "#" + document_id(url.substr(1)) : url);
      html_ += '"';
    }
    if (link.title.text) {
      html_ += " title=\"";
      append_html_escaped(html_, attribute_text(link.title));
      html_ += '"';
    }
    html_ += '>';
  }

  std::string local_tooltip(const std::string& url, const MD_ATTRIBUTE& title) {
    std::string tooltip = "Local file (not opened from here): " + url;
    if (title.text) tooltip = attribute_text(title) + " \u2014 " + tooltip;
    return tooltip;
  }

  void close_image(const MD_SPAN_IMG_DETAIL& image) {
    const std::string url = normalize_url(attribute_text(image.src));
    if (!url.starts_with('#') && is_relative_path(url)) return close_local_image(url, image);
    html_ += "<img";
    if (is_inline_image(url)) {
      html_ += " src=\"";
      append_url(html_, url);
      html_ += '"';
    }
    html_ += " alt=\"" + alt_ + "\"";
    alt_.clear();
    alt_text_.clear();
    if (image.title.text) {
      html_ += " title=\"";
      append_html_escaped(html_, attribute_text(image.title));
      html_ += '"';
    }
    html_ += '>';
  }

  // A picture next to the document is not loaded: its description (or its
  // file name) stands in its place, with the path as a tooltip.
  void close_local_image(const std::string& url, const MD_SPAN_IMG_DETAIL& image) {
    html_ += "<span class=\"doc-local-image\" title=\"";
    append_html_escaped(html_, local_tooltip(url, image.title));
    html_ += "\">";
    if (alt_text_.empty()) {
      alt_text_ = "[" + url.substr(url.find_last_of('/') + 1) + "]";
      alt_.clear();
      append_html_escaped(alt_, alt_text_);
    }
    html_ += alt_;
    text_ += alt_text_;
    alt_.clear();
    alt_text_.clear();
    html_ += "</span>";
  }

  void open_cell(const char* tag, const MD_BLOCK_TD_DETAIL& cell) {
    html_ += '<';
    html_ += tag;
    switch (cell.align) {
      case MD_ALIGN_LEFT: html_ += " align=\"left\""; break;
      case MD_ALIGN_CENTER: html_ += " align=\"center\""; break;
      case MD_ALIGN_RIGHT: html_ += " align=\"right\""; break;
      default: break;
    }
    html_ += '>';
  }

  static int enter_block(MD_BLOCKTYPE type, void* detail, void* userdata) {
    MarkdownWriter& w = self(userdata);
    switch (type) {
      case MD_BLOCK_QUOTE: w.markup("<blockquote>", true); break;
      case MD_BLOCK_UL: w.markup("<ul>", true); break;
      case MD_BLOCK_OL: {
        const unsigned start = static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start;
        w.markup(start == 1 ? "<ol>" : "<ol start=\"" + std::to_string(start) + "\">", true);
        break;
      }
      case MD_BLOCK_LI: {
        const auto* item = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
        if (!item->is_task) {
          w.markup("<li>");
        } else {
          const bool checked = item->task_mark == 'x' || item->task_mark == 'X';
          w.markup(checked ? "<li class=\"doc-task-list-item\"><input type=\"checkbox\" disabled checked>"
                           : "<li class=\"doc-task-list-item\"><input type=\"checkbox\" disabled>");
        }
        break;
      }
      case MD_BLOCK_HR: w.markup("<hr>", true); break;
      case MD_BLOCK_H: w.markup("<h" + std::to_string(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level) + ">"); break;
      case MD_BLOCK_CODE: {
        const auto* code = static_cast<MD_BLOCK_CODE_DETAIL*>(detail);
        w.html_ += "<pre><code";
        if (code->lang.text) {
          const std::string lang = w.attribute_text(code->lang);
          w.html_ += " class=\"";
          append_html_escaped(w.html_, document_classes(lang.starts_with("language-") ? lang : "language-" + lang));
          w.html_ += '"';
        }
        w.html_ += '>';
        break;
      }
      case MD_BLOCK_HTML: w.needs_sanitizer_ = true; break;
      case MD_BLOCK_P: w.markup("<p>"); break;
      case MD_BLOCK_TABLE: w.markup("<table>", true); break;
      case MD_BLOCK_THEAD: w.markup("<thead>", true); break;
      case MD_BLOCK_TBODY: w.markup("<tbody>", true); break;
      case MD_BLOCK_TR: w.markup("<tr>", true); break;
      case MD_BLOCK_TH: w.open_cell("th", *static_cast<MD_BLOCK_TD_DETAIL*>(detail)); break;
      case MD_BLOCK_TD: w.open_cell("td", *static_cast<MD_BLOCK_TD_DETAIL*>(detail)); break;
      case MD_BLOCK_DOC: break;
    }
    return w.carry_on();
  }

  static int leave_block(MD_BLOCKTYPE type, void* detail, void* userdata) {
    MarkdownWriter& w = self(userdata);
    switch (type) {
      case MD_BLOCK_QUOTE: w.markup("</blockquote>", true); break;
      case MD_BLOCK_UL: w.markup("</ul>", true); break;
      case MD_BLOCK_OL: w.markup("</ol>", true); break;
      case MD_BLOCK_LI: w.markup("</li>", true); break;
      case MD_BLOCK_H: w.markup("</h" + std::to_string(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level) + ">", true); break;
      case MD_BLOCK_CODE: w.markup("</code></pre>", true); break;
      case MD_BLOCK_P: w.markup("</p>", true); break;
      case MD_BLOCK_TABLE: w.markup("</table>", true); break;
      case MD_BLOCK_THEAD: w.markup("</thead>", true); break;
      case MD_BLOCK_TBODY: w.markup("</tbody>", true); break;
      case MD_BLOCK_TR: w.markup("</tr>", true); break;
      case MD_BLOCK_TH: w.markup("</th>", true); break;
      case MD_BLOCK_TD: w.markup("</td>", true); break;
      default: break;
    }
    return w.carry_on();
  }

  static int enter_span(MD_SPANTYPE type, void* detail, void* userdata) {
    MarkdownWriter& w = self(userdata);
    const bool inside_image = w.image_depth_ > 0;
    if (type == MD_SPAN_IMG) ++w.image_depth_;
    if (inside_image) {  // an image's label becomes its alt text only
      if (type == MD_SPAN_A) w.open_links_.push_back(LinkMarkup::None);
      return 0;
    }
    switch (type) {
      case MD_SPAN_EM: w.markup("<em>"); break;
      case MD_SPAN_STRONG: w.markup("<strong>"); break;
      case MD_SPAN_U: w.markup("<u>"); break;
      case MD_SPAN_A: w.open_link(*static_cast<MD_SPAN_A_DETAIL*>(detail)); break;
      case MD_SPAN_CODE: w.markup("<code>"); break;
      case MD_SPAN_DEL: w.markup("<del>"); break;
      default: break;
    }
    return w.carry_on();
  }

  static int leave_span(MD_SPANTYPE type, void* detail, void* userdata) {
    MarkdownWriter& w = self(userdata);
    if (type == MD_SPAN_IMG) --w.image_depth_;
    // md4c may close a link begun inside an image after the image itself, so
    // each link closes with what its own opening wrote.
    if (type == MD_SPAN_A) return w.close_link(), 0;
    if (w.image_depth_ > 0) return 0;
    switch (type) {
      case MD_SPAN_EM: w.markup("</em>"); break;
      case MD_SPAN_STRONG: w.markup("</strong>"); break;
      case MD_SPAN_U: w.markup("</u>"); break;
      case MD_SPAN_IMG: w.close_image(*static_cast<MD_SPAN_IMG_DETAIL*>(detail)); break;
      case MD_SPAN_CODE: w.markup("</code>"); break;
      case MD_SPAN_DEL: w.markup("</del>"); break;
      default: break;
    }
    return w.carry_on();
  }

  static int on_text(MD_TEXTTYPE type, const MD_CHAR* data, MD_SIZE size, void* userdata) {
    MarkdownWriter& w = self(userdata);
    const std::string_view text(data, size);
    switch (type) {
      case MD_TEXT_NULLCHAR: w.content("\xEF\xBF\xBD"); break;
      case MD_TEXT_BR:
        if (w.image_depth_ > 0) w.content(" ");
        else w.markup("<br>", true);
        break;
      case MD_TEXT_SOFTBR:
        if (w.image_depth_ > 0) w.content(" ");
        else w.markup("", true);
        break;
      case MD_TEXT_HTML:
        w.needs_sanitizer_ = true;
        w.html_ += filter_hiding_tags(text);
        break;
      case MD_TEXT_ENTITY: w.content(w.entity_text(text)); break;
      default: w.content(text); break;
    }
    return w.carry_on();
  }

  std::string html_, text_, alt_, alt_text_;  // alt_: escaped; alt_text_: as read
  std::map<std::string, std::string> named_entities_;
  // What each open link wrote: nothing (inside an image), a span, an anchor.
  enum class LinkMarkup { None, Span, Anchor };
  std::vector<LinkMarkup> open_links_;
  int image_depth_ = 0;
  bool needs_sanitizer_ = false;
  size_t max_output_bytes_;
};

}  // namespace

RenderedMarkdown render_markdown(std::string_view utf8, size_t max_output_bytes) {
  return MarkdownWriter(max_output_bytes).render(utf8);
}

}  // namespace pelio::text
