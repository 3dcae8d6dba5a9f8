#pragma once
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "archive/zip_handles.hpp"

namespace pelio::archive {

enum class Compression { Stored, Deflated };

// Builds a ZIP archive in memory: add entries in order, then take the
// archive's bytes. Names are written as given (tests use that to make
// hostile archives). Throws ArchiveError on failure.
class ZipWriter {
 public:
  ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  ~ZipWriter();

  // `level` is DEFLATE's 1..9; 0 leaves libzip's default.
  void add(std::string_view name, std::string bytes, Compression compression = Compression::Deflated, int level = 0);
  // Compresses the entries, writes the central directory and returns the
  // whole archive; the writer cannot be used afterwards. `progress`, when
  // given, hears the fraction done (0..1) while the entries are compressed.
  std::string finish(const std::function<void(double)>& progress = {});

 private:
  detail::ZipSourcePtr target_;
  detail::ZipPtr zip_;
  std::deque<std::string> contents_;  // libzip reads them only when finishing
};

}  // namespace pelio::archive
