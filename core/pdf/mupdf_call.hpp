#pragma once
#include <mupdf/fitz.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace pelio::pdf {

// A MuPDF exception turned into a C++ one, with MuPDF's error code.
class MupdfError : public std::runtime_error {
 public:
  MupdfError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

namespace detail {
// Trivially destructible, so it may live in a frame that fz_try longjmps into.
struct CaughtError {
  int code = 0;
  char message[256] = {};
};
void record_caught(fz_context* ctx, CaughtError& caught) noexcept;
[[noreturn]] void throw_caught(const CaughtError& caught);
}  // namespace detail

// Runs `body` inside fz_try and rethrows a MuPDF failure as MupdfError once
// the try frame is gone. MuPDF unwinds with longjmp, so `body` must only call
// MuPDF C functions and assign plain values: no C++ objects with destructors,
// no exceptions (it must be noexcept), no early return from the enclosing
// function. Values it assigns should be read only when it succeeded.
template <class Body>
void mupdf_call(fz_context* ctx, Body&& body) {
  static_assert(std::is_nothrow_invocable_v<Body&>, "a MuPDF call body must be noexcept");
  detail::CaughtError caught;
  volatile bool failed = false;  // volatile: set on the far side of a longjmp
  fz_try(ctx) { body(); }
  fz_catch(ctx) {
    failed = true;
    detail::record_caught(ctx, caught);
  }
  if (failed) detail::throw_caught(caught);
}

}  // namespace pelio::pdf
