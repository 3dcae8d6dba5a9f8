#pragma once
#include <mupdf/fitz.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "pdf/mupdf_call.hpp"

namespace pelio::pdf {

// How long the text or the drawing of one page may take. A page past it is
// given up (a gap in the text, a page that says it cannot be shown), so one
// pathological page cannot hold a whole open hostage.
inline constexpr std::chrono::milliseconds kPageTimeLimit{5000};

// One page's work was stopped by its time limit or because its document closed.
class PageAborted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A MuPDF cookie that asks the work it is passed to to stop once `limit`
// has passed or `*closed` becomes true. One shared watcher thread serves
// every armed cookie; the cookie is disarmed before it goes away, so the
// watcher never touches a dead one.
class PageCookie {
 public:
  explicit PageCookie(std::chrono::milliseconds limit, const std::atomic<bool>* closed = nullptr);
  PageCookie(const PageCookie&) = delete;
  PageCookie& operator=(const PageCookie&) = delete;
  ~PageCookie();

  fz_cookie* get() { return &cookie_; }
  // Throws PageAborted when the work was stopped (its result is partial).
  void check(const char* what) const;

  // Runs `work`, which uses this cookie; a stopped run (whether MuPDF
  // noticed the cookie or failed for want of memory) throws PageAborted.
  template <class Work>
  auto run(const char* what, Work&& work) {
    try {
      auto result = work();
      check(what);
      return result;
    } catch (const MupdfError&) {
      check(what);
      throw;
    }
  }

 private:
  fz_cookie cookie_{};
  const fz_cookie* outer_;  // the calling thread's cookie before this one
};

// True on a thread whose current page work has been told to stop. MuPDF
// runs some content without a cookie (the glyph procedures of Type 3 fonts
// are prepared when the font loads), so our allocator refuses memory to
// such a thread: the work then fails at once instead of running on.
bool page_work_stopped() noexcept;

}  // namespace pelio::pdf
