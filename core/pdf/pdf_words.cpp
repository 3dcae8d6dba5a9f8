/*
 * Turns the text of one page into words with boxes, line by line. page_words loads the page, reads
 * its bounds and has structured text built under a time limit; collect_lines then feeds the
 * characters of each line to a LineWords of its own, so no word runs across a line end.
 */
#include "pdf/pdf_words.hpp"

#include <algorithm>

#include "pdf/mupdf_call.hpp"
#include "pdf/page_run.hpp"
#include "util/utf.hpp"

namespace pelio::pdf {
namespace {

// What JavaScript's \s matches.
bool is_white_space(int c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Gathers the characters of one line into words.
class LineWords {
 public:
  void add(const fz_stext_char& ch) {
    // The white-space character only ends the word: its quad never widens the box, and a second
    // blank in a row finds an empty word and adds nothing.
    if (is_white_space(ch.c)) {
      end_word(true);
      return;
    }
    const fz_rect box = fz_rect_from_quad(ch.quad);
    // The first character sets the box outright, since a minimum against the zero defaults would
    // pull x0 and y0 to 0. Characters at x 10–14 and 14–19 give x0 = 10, x1 = 19.
    if (current_.text.empty()) {
      current_.x0 = box.x0, current_.y0 = box.y0, current_.x1 = box.x1, current_.y1 = box.y1;
    } else {
      current_.x0 = std::min(current_.x0, box.x0), current_.y0 = std::min(current_.y0, box.y0);
      current_.x1 = std::max(current_.x1, box.x1), current_.y1 = std::max(current_.y1, box.y1);
    }
    util::append_utf8(current_.text, static_cast<char32_t>(ch.c));
  }

  std::vector<WordBox> finish() {
    end_word(false);
    return std::move(words_);
  }

 private:
  void end_word(bool trailing_blank) {
    if (!current_.text.empty() && current_.x1 - current_.x0 > 0 && current_.y1 - current_.y0 > 0) {
      if (trailing_blank) current_.text += ' ';
      words_.push_back(std::move(current_));
    }
    // Reset in every case, so that after a dropped or moved-out word the next character finds
    // empty text and starts a new box.
    current_ = WordBox{};
  }

  WordBox current_;
  std::vector<WordBox> words_;
};

std::vector<std::vector<WordBox>> collect_lines(const fz_stext_page* text) {
  std::vector<std::vector<WordBox>> lines;
  for (const fz_stext_block* block = text->first_block; block; block = block->next) {
    // Only a text block may be read through u.t, as the other block kinds use the same union
    // differently.
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      LineWords words;
      for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) words.add(*ch);
      auto finished = words.finish();
      if (!finished.empty()) lines.push_back(std::move(finished));
    }
  }
  return lines;
}

}  // namespace

PageWords page_words(PdfDocument& doc, int index, std::chrono::milliseconds limit) {
  check_page_index(doc, index);
  return doc.with_document([&doc, index, limit](fz_context* ctx, fz_document* document) {
    fz_page* raw_page = nullptr;
    mupdf_call(ctx, [&]() noexcept { raw_page = fz_load_page(ctx, document, index); });
    PageHandle page(ctx, raw_page);
    fz_rect bounds{};
    mupdf_call(ctx, [&]() noexcept { bounds = fz_bound_page(ctx, page.get()); });
    PageCookie cookie(limit, &doc.closed());
    StextPageHandle text = cookie.run("Reading the page's words", [&] {
      return page_stext(ctx, page.get(), FZ_STEXT_PRESERVE_SPANS, cookie.get());
    });
    // Words are copied into strings and floats while the structured text is alive, so the result
    // keeps no pointer into it.
    return PageWords{PageBox{bounds.x0, bounds.y0, bounds.x1, bounds.y1}, collect_lines(text.get())};
  });
}

}  // namespace pelio::pdf
