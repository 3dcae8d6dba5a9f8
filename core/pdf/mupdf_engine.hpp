#pragma once

struct fz_context;

namespace pelio::pdf {

// The MuPDF context of the calling thread. The process has one base context
// with real locks (MuPDF's store, glyph cache and allocator are shared);
// each thread works in its own clone of it, made on first use and dropped
// when the thread ends. MuPDF's warnings and errors go to our log.
// Throws std::runtime_error when MuPDF cannot be set up.
fz_context* thread_context();

}  // namespace pelio::pdf
