#include "pdf/pdf_text.hpp"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "pdf/mupdf_call.hpp"
#include "pdf/page_run.hpp"
#include "pdf/pdf_chapters.hpp"
#include "pdf/pdf_log.hpp"
#include "util/utf.hpp"

namespace pelio::pdf {
namespace {

struct PageCookieArgs {
  std::chrono::milliseconds limit;
  const std::atomic<bool>* closed;
};

bool is_letter_byte(char c) { return std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }
bool starts_lower_case(char c) { return std::islower(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }

// Words broken by a hyphen at a line end joined again: "manip-\nulation"
// reads "manipulation" (a hyphen before a capital or a digit stays). Done
// here rather than by MuPDF's own dehyphenation, which leaks the text
// blocks it rejoins.
std::string with_line_end_hyphens_joined(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const bool broken_word = text[i] == '-' && i > 0 && i + 2 < text.size() && text[i + 1] == '\n' &&
                             is_letter_byte(text[i - 1]) && starts_lower_case(text[i + 2]);
    if (broken_word) {
      ++i;  // the hyphen and the line break go
      continue;
    }
    out += text[i];
  }
  return out;
}

// The plain text of one page as MuPDF lays it out, with words broken by a
// hyphen at a line end joined again, read under a cookie that stops it at
// the time limit or when the document closes.
std::string page_plain_text(fz_context* ctx, fz_document* doc, int index, const PageCookieArgs& limits) {
  fz_page* raw_page = nullptr;
  mupdf_call(ctx, [&]() noexcept { raw_page = fz_load_page(ctx, doc, index); });
  PageHandle page(ctx, raw_page);
  PageCookie cookie(limits.limit, limits.closed);
  StextPageHandle text =
      cookie.run("Reading the page's text", [&] { return page_stext(ctx, page.get(), 0, cookie.get()); });
  fz_buffer* raw_buffer = nullptr;
  mupdf_call(ctx, [&]() noexcept { raw_buffer = fz_new_buffer_from_stext_page(ctx, text.get()); });
  BufferHandle buffer(ctx, raw_buffer);
  unsigned char* data = nullptr;
  const size_t size = fz_buffer_storage(ctx, buffer.get(), &data);
  return with_line_end_hyphens_joined(util::sanitize_utf8(std::string_view(reinterpret_cast<const char*>(data), size)));
}

// Shared by the workers of one extraction.
class ExtractionJob {
 public:
  ExtractionJob(PdfDocument& doc, const TextProgress& progress, std::chrono::milliseconds page_limit)
      : doc_(doc), progress_(progress), limits_{page_limit, &doc.closed()},
        pages_(static_cast<size_t>(doc.page_count())) {}

  void work() {
    try {
      fz_context* ctx = thread_context();
      DocumentHandle own = doc_.open_copy(ctx);
      for (int index = next_++; index < doc_.page_count() && !stopped(); index = next_++) {
        pages_[index] = read_page(ctx, own.get(), index, limits_);
        page_done();
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      failed_ = true;
    }
  }

  std::vector<std::optional<std::string>> take_pages() {
    if (failure_) std::rethrow_exception(failure_);
    if (doc_.closed()) throw std::runtime_error("The PDF was closed before its text was read");
    return std::move(pages_);
  }

 private:
  bool stopped() const { return failed_ || doc_.closed(); }

  static std::optional<std::string> read_page(fz_context* ctx, fz_document* doc, int index,
                                              const PageCookieArgs& limits) {
    try {
      return page_plain_text(ctx, doc, index, limits);
    } catch (const std::runtime_error& error) {  // MupdfError, PageAborted
      log_message(LogLevel::Warning, "text of page " + std::to_string(index + 1) + " left out: " + error.what());
      return std::nullopt;
    }
  }

  void page_done() {
    std::lock_guard lock(mutex_);
    ++done_;
    if (progress_) progress_(done_, doc_.page_count());
  }

  PdfDocument& doc_;
  const TextProgress& progress_;
  const PageCookieArgs limits_;
  std::vector<std::optional<std::string>> pages_;
  std::atomic<int> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  int done_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

PdfText assemble_text(const std::vector<std::optional<std::string>>& pages) {
  PdfText result;
  const int page_count = static_cast<int>(pages.size());
  std::vector<size_t> page_ends;  // byte offsets in full_text
  size_t total_bytes = 0;
  for (const auto& page : pages) total_bytes += page ? page->size() + 1 : 0;
  result.full_text.reserve(total_bytes);
  size_t units = 0;
  for (const auto& page : pages) {
    result.page_offsets.push_back(units);
    if (page) {
      // MuPDF ends every block with a blank line; a page ends with exactly one break.
      std::string_view body = *page;
      while (!body.empty() && body.back() == '\n') body.remove_suffix(1);
      result.full_text += body;
      result.full_text += '\n';
      units += util::utf16_length(body) + 1;
    }
    page_ends.push_back(result.full_text.size());
  }
  const size_t chapter_units = chapter_text_units(page_count);
  for (const PageRun& run : page_runs(page_count)) {
    const std::string_view gathered(result.full_text.data(), page_ends[run.last - 1]);
    result.chapters.push_back({page_run_title(run), std::string(utf16_tail(gathered, chapter_units))});
  }
  return result;
}

PdfText extract_text(PdfDocument& doc, const TextProgress& progress, int workers,
                     std::chrono::milliseconds page_limit) {
  ExtractionJob job(doc, progress, page_limit);
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int threads = std::max(1, std::min({workers, doc.page_count(), cores}));
  {
    std::vector<std::jthread> helpers;
    for (int i = 1; i < threads; ++i) helpers.emplace_back([&job] { job.work(); });
    job.work();
  }
  return assemble_text(job.take_pages());
}

}  // namespace pelio::pdf
