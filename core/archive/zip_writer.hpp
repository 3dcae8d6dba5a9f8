#pragma once
#include <deque>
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

  void add(std::string_view name, std::string bytes, Compression compression = Compression::Deflated);
  // Writes the central directory and returns the whole archive; the writer
  // cannot be used afterwards.
  std::string finish();

 private:
  detail::ZipSourcePtr target_;
  detail::ZipPtr zip_;
  std::deque<std::string> contents_;  // libzip reads them only when finishing
};

}  // namespace pelio::archive
