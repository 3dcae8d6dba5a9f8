/*
 * Frees libzip handles when their unique_ptr owners go, and turns error codes into text, copied
 * because zip_error_fini releases libzip's own string.
 */
#include "archive/zip_handles.hpp"

#include <zip.h>

namespace pelio::archive::detail {

void ZipDiscard::operator()(zip* archive) const { zip_discard(archive); }
void ZipSourceFree::operator()(zip_source* source) const { zip_source_free(source); }
void ZipFileClose::operator()(zip_file* file) const { zip_fclose(file); }

std::string zip_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace pelio::archive::detail
