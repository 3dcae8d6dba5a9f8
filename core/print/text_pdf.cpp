/*
 * Lays out a title and plain text as PDF pages with Pango and cairo. build_text_pdf cleans both
 * strings, splits the text into blocks and drives a PdfTypesetter: title first, then each block,
 * then finish. The pages share one layout and one running height, y_, while cairo streams the
 * bytes into the caller's string.
 */
#include "print/text_pdf.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <stdexcept>

#include "print/cairo_handles.hpp"
#include "util/utf.hpp"

namespace pelio::print {
namespace {

// Times is the metric-compatible serif fontconfig knows by that name;
// pango falls back to the other installed fonts for scripts it lacks.
constexpr const char* kTitleFont = "Times, Liberation Serif, Noto Serif Bold 16";
constexpr const char* kBodyFont = "Times, Liberation Serif, Noto Serif 12";

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The blocks of a text: carriage returns dropped, a block ends at a run of
// two or more line feeds, and a single line feed inside a block is a space.
std::vector<std::string> paragraphs_of(std::string_view text) {
  // "a\nb\n\nc" gives "a b" and "c". Line feeds are only counted until the next other character,
  // so those at the very end add no block; empty text gives one empty block.
  std::vector<std::string> blocks;
  std::string current;
  size_t line_feeds = 0;
  const auto end_block = [&] {
    const auto first = current.find_first_not_of(" \t\f\v");
    const auto last = current.find_last_not_of(" \t\f\v");
    blocks.push_back(first == std::string::npos ? std::string() : current.substr(first, last - first + 1));
    current.clear();
  };
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      ++line_feeds;
      continue;
    }
    if (line_feeds >= 2) end_block();
    // After a block end the count is at least 2, so no space is added there; the space from a
    // single leading line feed is trimmed by end_block.
    if (line_feeds == 1) current += ' ';
    line_feeds = 0;
    current += c;
  }
  end_block();
  return blocks;
}

class PdfTypesetter {
 public:
  // The fields are initialised in declaration order, and each of the first three is made from the
  // one before it. `out` must outlive the typesetter, because cairo writes to it through the
  // callback.
  PdfTypesetter(std::string& out, std::string_view title)
      : surface_(cairo_pdf_surface_create_for_stream(append_to_string, &out, kPageWidth, kPageHeight)),
        cairo_(cairo_create(surface_.get())),
        layout_(pango_cairo_create_layout(cairo_.get())),
        title_font_(pango_font_description_from_string(kTitleFont)),
        body_font_(pango_font_description_from_string(kBodyFont)) {
    // On failure cairo returns an object in an error state, not null, so this check can wait until
    // the fields are built.
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("Cannot start a PDF");
    // A string_view need not end in a null character, which the metadata call requires.
    const std::string title_text(title);
    cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE, title_text.c_str());
    // Unhinted metrics: line widths measured as the PDF will show them.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout_.get()), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout_.get());
    // Pango counts in 1/1024 of a point here: 595.28 − 2 × 56 = 483.28 points become 494878 units.
    pango_layout_set_width(layout_.get(), static_cast<int>((kPageWidth - 2 * kMargin) * PANGO_SCALE));
    pango_layout_set_wrap(layout_.get(), PANGO_WRAP_WORD_CHAR);
  }

  void title(std::string_view text) {
    set_text(text, title_font_.get());
    for (PangoLayoutLine* line : lines()) {
      draw(line);
      y_ += kTitleAdvance;
    }
    y_ += kGapAfterTitle;
  }

  void paragraph(std::string_view text) {
    if (!text.empty()) {
      set_text(text, body_font_.get());
      for (PangoLayoutLine* line : lines()) {
        // Checked just before a line is drawn, so gaps at the end of the text never open an empty
        // page. The last baseline allowed is 841.89 − 56 = 785.89: lines starting at 56 reach 776
        // as the 46th, and the next, at 792, moves to a new page.
        if (y_ > kPageHeight - kMargin) {
          cairo_show_page(cairo_.get());
          y_ = kMargin;
        }
        draw(line);
        y_ += kBodyLineHeight;
      }
    }
    // An empty block draws nothing but still adds this gap.
    y_ += kGapAfterParagraph;
  }

  void finish() {
    // Writes out the last page and the end of the PDF, so the string is complete only after this
    // call, and the status has to be read afterwards to catch errors from that writing.
    cairo_surface_finish(surface_.get());
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
      throw std::runtime_error(cairo_status_to_string(cairo_surface_status(surface_.get())));
    }
  }

 private:
  void set_text(std::string_view text, const PangoFontDescription* font) {
    pango_layout_set_font_description(layout_.get(), font);
    pango_layout_set_text(layout_.get(), text.data(), static_cast<int>(text.size()));
  }

  // The line pointers belong to the layout and hold only until its text or font changes, so they
  // must be drawn before the next set_text.
  std::vector<PangoLayoutLine*> lines() const {
    std::vector<PangoLayoutLine*> all;
    for (GSList* item = pango_layout_get_lines_readonly(layout_.get()); item != nullptr; item = item->next) {
      all.push_back(static_cast<PangoLayoutLine*>(item->data));
    }
    return all;
  }

  // The line's baseline starts at the left margin, at the current height.
  void draw(PangoLayoutLine* line) {
    cairo_move_to(cairo_.get(), kMargin, y_);
    pango_cairo_show_layout_line(cairo_.get(), line);
  }

  CairoSurfacePtr surface_;
  CairoPtr cairo_;
  LayoutPtr layout_;
  FontDescriptionPtr title_font_;
  FontDescriptionPtr body_font_;
  double y_ = kMargin;
};

}  // namespace

std::string build_text_pdf(std::string_view title, std::string_view text, const TypesetProgress& progress) {
  const std::string valid_title = util::sanitize_utf8(title);
  const std::string valid_text = util::sanitize_utf8(text);
  const auto blocks = paragraphs_of(valid_text);
  std::string pdf;
  {
    PdfTypesetter typesetter(pdf, valid_title);
    typesetter.title(valid_title);
    // Starts below 0 so that a first value of 0 is reported too. With 300 blocks the first two
    // give 0 and the third gives 1, so progress is called once per new value, not once per block.
    int reported = -1;
    for (size_t i = 0; i < blocks.size(); ++i) {
      typesetter.paragraph(blocks[i]);
      const int percent = static_cast<int>((i + 1) * 100 / blocks.size());
      if (progress && percent != reported) progress(reported = percent);
    }
    typesetter.finish();
  }
  return pdf;
}

}  // namespace pelio::print
