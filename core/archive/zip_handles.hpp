#pragma once
#include <memory>
#include <string>

// Owning wrappers for libzip's handles, shared by the reader and the writer.
// The libzip types are only declared here so that users of the archive
// module do not see <zip.h>.
struct zip;
struct zip_source;
struct zip_file;

namespace pelio::archive::detail {

struct ZipDiscard {
  void operator()(zip* archive) const;  // zip_discard: never writes anything back
};
struct ZipSourceFree {
  void operator()(zip_source* source) const;
};
struct ZipFileClose {
  void operator()(zip_file* file) const;
};

using ZipPtr = std::unique_ptr<zip, ZipDiscard>;
using ZipSourcePtr = std::unique_ptr<zip_source, ZipSourceFree>;
using ZipFilePtr = std::unique_ptr<zip_file, ZipFileClose>;

// libzip's text for an error code.
std::string zip_error_text(int code);

}  // namespace pelio::archive::detail
