#include "epub/epub_text.hpp"

#include "archive/archive_path.hpp"
#include "epub/chapter_title.hpp"
#include "epub/content_text.hpp"
#include "epub/epub_href.hpp"
#include "epub/media_types.hpp"
#include "epub/text_sources.hpp"
#include "epub/text_whitespace.hpp"
#include "util/utf.hpp"

namespace pelio::epub {
namespace {

// Below these lengths (UTF-16 code units, as the page counts) an item is
// taken for a title page or a separator rather than reading matter.
constexpr size_t kMinItemText = 80;
constexpr size_t kMinChapterText = 100;

MarkupKind markup_kind(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::Html:
      return MarkupKind::Html;
    case DocumentKind::Svg:
      return MarkupKind::Svg;
    case DocumentKind::Xhtml:
      break;
  }
  return MarkupKind::Xml;
}

std::string label_for(const LabelMap& labels, std::string_view key) {
  const auto it = labels.find(key);
  return it == labels.end() ? std::string() : it->second;
}

std::string_view without_page_extension(std::string_view file_name) {
  for (const std::string_view extension : {".html", ".htm", ".xhtml", ".xhtm"}) {
    if (file_name.ends_with(extension)) return file_name.substr(0, file_name.size() - extension.size());
  }
  return file_name;
}

class TextBuilder {
 public:
  // Appends an item's text; returns false when it is too short to count.
  bool append(std::string text, std::string title, std::string href) {
    const size_t length = util::utf16_length(text);
    if (length <= kMinItemText) return false;
    chapters_.push_back({std::move(title), text, std::move(href), utf16_size_});
    full_text_ += text;
    full_text_ += "\n\n";
    utf16_size_ += length + 2;
    return true;
  }
  bool empty() const { return full_text_.empty(); }
  size_t chapter_count() const { return chapters_.size(); }

  BookText finish() && {
    BookText result;
    result.full_text = std::string(trim_whitespace(full_text_));
    for (Chapter& chapter : chapters_) {
      if (util::utf16_length(trim_whitespace(chapter.text)) > kMinChapterText) result.chapters.push_back(std::move(chapter));
    }
    return result;
  }

 private:
  std::string full_text_;
  size_t utf16_size_ = 0;
  std::vector<Chapter> chapters_;
};

std::optional<std::string> item_text(const EpubBook& book, std::string_view path, MarkupKind kind) {
  try {
    return body_text(book.read_entry(path), kind);
  } catch (const archive::ArchiveError&) {
    return std::nullopt;  // missing, oversized or damaged: the item is skipped
  }
}

// A fallback document may be the one the contents list names.
std::string chapter_title(const LabelMap& labels, const SpineItem& item, const TextSource& source,
                          size_t chapters_so_far) {
  const std::string_view file_name = file_name_of(item.path);
  for (std::string title : {label_for(labels, item.path), label_for(labels, source.path), label_for(labels, file_name),
                            clean_chapter_title(item.idref.empty() ? file_name : std::string_view(item.idref))}) {
    if (!title.empty()) return title;
  }
  return "Section " + std::to_string(chapters_so_far + 1);
}

// Second pass for books whose documents all failed as markup of their
// declared type: every document read as HTML (SVG stays SVG), found by its
// percent-decoded path or by its reference taken literally (archives whose
// names hold "%"). Items without a document stay skipped.
void append_as_html(const EpubBook& book, const std::vector<std::optional<TextSource>>& sources,
                    const LabelMap& labels, TextBuilder& builder) {
  const std::string package_folder = archive::parent_folder(book.package().path);
  for (size_t i = 0; i < sources.size(); ++i) {
    if (!sources[i] || sources[i]->repeated) continue;
    const TextSource& source = *sources[i];
    const SpineItem& item = book.spine()[i];
    std::string path = source.path;
    if (!book.archive().contains(path)) {
      path = archive::resolve_entry_path(package_folder, without_fragment(source.href)).value_or(source.path);
    }
    auto text = item_text(book, path, source.kind == DocumentKind::Svg ? MarkupKind::Svg : MarkupKind::Html);
    if (!text) continue;
    const std::string_view base_name = without_page_extension(file_name_of(item.path));
    std::string title = label_for(labels, item.path);
    if (title.empty()) title = label_for(labels, base_name);
    if (title.empty()) title = clean_chapter_title(item.idref.empty() ? base_name : std::string_view(item.idref));
    builder.append(std::move(*text), std::move(title), {});
  }
}

void collect_labels(const std::vector<TocEntry>& entries, LabelMap& labels) {
  for (const TocEntry& entry : entries) {
    if (!entry.href.empty()) {
      const auto path = archive::normalize_entry_path(without_fragment(entry.href));
      if (path) labels[*path] = std::string(trim_whitespace(entry.label));
    }
    collect_labels(entry.children, labels);
  }
}

}  // namespace

LabelMap build_label_map(const std::vector<TocEntry>& toc) {
  LabelMap labels;
  collect_labels(toc, labels);
  return labels;
}

BookText extract_book_text(const EpubBook& book, const ExtractionProgress& progress) {
  const LabelMap labels = build_label_map(book.toc());
  const auto& spine = book.spine();
  const auto sources = spine_text_sources(book.package());
  TextBuilder builder;
  for (size_t i = 0; i < spine.size(); ++i) {
    if (const auto& source = sources[i]; source && !source->repeated) {
      if (auto text = item_text(book, source->path, markup_kind(source->kind))) {
        builder.append(std::move(*text), chapter_title(labels, spine[i], *source, builder.chapter_count()),
                       spine[i].path);
      }
    }
    if (progress) progress(i + 1, spine.size());
  }
  if (builder.empty()) append_as_html(book, sources, labels, builder);
  return std::move(builder).finish();
}

}  // namespace pelio::epub
