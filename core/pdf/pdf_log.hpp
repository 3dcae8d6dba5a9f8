#pragma once
#include <functional>
#include <string_view>

namespace pelio::pdf {

enum class LogLevel { Warning, Error };

// Where MuPDF's own warnings and errors, and our notes about pages that
// could not be read, end up. The host installs its logger; until then the
// messages go to standard error with a "[pdf]" prefix. The sink may be
// called from any thread; what it throws is ignored. An empty sink puts the
// standard-error one back.
using LogSink = std::function<void(LogLevel, std::string_view message)>;

void set_log_sink(LogSink sink);
void log_message(LogLevel level, std::string_view message) noexcept;

// Static objects die in the reverse order of their making. MuPDF flushes
// its last warnings when a context is dropped at exit, so whatever owns a
// context calls this first to keep the log alive until after it.
void keep_log_alive();

}  // namespace pelio::pdf
