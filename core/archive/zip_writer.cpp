/*
 * Builds a ZIP in memory through libzip: a buffer source receives the archive, each add queues one
 * entry, and finish has zip_close compress them before the result is read back from that source.
 * Added bytes stay in contents_ until then, since libzip holds only pointers to them. zip_ doubles
 * as the open flag: finish empties it once the archive is closed, and add and finish throw from
 * then on.
 */
#include "archive/zip_writer.hpp"

#include <zip.h>

#include "archive/zip_archive.hpp"

namespace pelio::archive {
namespace {

// Fixed entry times make the same entries give the same bytes.
constexpr time_t kEntryTime = 315532800;  // 1980-01-01, the earliest ZIP time

// Copies the text out before zip_error_fini frees the string it may point to.
std::string take_error(zip_error_t& error) {
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

ZipWriter::ZipWriter() {
  zip_error_t error;
  zip_error_init(&error);
  target_.reset(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!target_) throw ArchiveError("Cannot create ZIP archive: " + take_error(error));
  zip_t* archive = zip_open_from_source(target_.get(), ZIP_TRUNCATE, &error);
  if (!archive) throw ArchiveError("Cannot create ZIP archive: " + take_error(error));
  zip_error_fini(&error);
  // The archive takes a reference on the source; keep ours to read the result.
  zip_source_keep(target_.get());
  zip_.reset(archive);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::add(std::string_view name, std::string bytes, Compression compression, int level) {
  if (!zip_) throw ArchiveError("ZIP archive already finished");
  // A deque leaves earlier strings where they are when it grows, so the data pointers given to
  // libzip stay valid.
  const std::string& stored = contents_.emplace_back(std::move(bytes));
  detail::ZipSourcePtr source(zip_source_buffer(zip_.get(), stored.data(), stored.size(), 0));
  if (!source) throw ArchiveError("Cannot add ZIP entry: " + std::string(zip_strerror(zip_.get())));
  const std::string entry_name(name);
  const zip_int64_t index = zip_file_add(zip_.get(), entry_name.c_str(), source.get(), ZIP_FL_ENC_UTF_8);
  if (index < 0) throw ArchiveError("Cannot add ZIP entry " + entry_name + ": " + zip_strerror(zip_.get()));
  // On failure zip_file_add leaves the source to the caller, so up to this line the smart pointer
  // frees it on a throw.
  source.release();  // the archive owns it now
  const zip_int32_t method = compression == Compression::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(zip_.get(), index, method, method == ZIP_CM_STORE ? 0 : level) != 0 ||
      zip_file_set_mtime(zip_.get(), index, kEntryTime, 0) != 0) {
    throw ArchiveError("Cannot add ZIP entry " + entry_name + ": " + zip_strerror(zip_.get()));
  }
}

std::string ZipWriter::finish(const std::function<void(double)>& progress) {
  if (!zip_) throw ArchiveError("ZIP archive already finished");
  if (progress) {
    // libzip keeps only the pointer; `progress` outlives zip_close below.
    auto report = [](zip_t*, double done, void* listener) { (*static_cast<const std::function<void(double)>*>(listener))(done); };
    zip_register_progress_callback_with_state(zip_.get(), 0.01, report, nullptr, const_cast<std::function<void(double)>*>(&progress));
  }
  // On failure libzip leaves the archive open, so zip_ still owns it and discards it with the
  // writer.
  if (zip_close(zip_.get()) != 0) throw ArchiveError("Cannot write ZIP archive: " + std::string(zip_strerror(zip_.get())));
  zip_.release();  // zip_close freed it
  contents_.clear();

  zip_source_t* source = target_.get();
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(source, &stat) != 0 || zip_source_open(source) != 0) {
    throw ArchiveError("Cannot read back ZIP archive");
  }
  std::string archive(static_cast<size_t>(stat.size), '\0');
  const zip_int64_t got = zip_source_read(source, archive.data(), archive.size());
  zip_source_close(source);
  // A short read counts as a failure too, so a truncated archive is not returned.
  if (got < 0 || static_cast<uint64_t>(got) != stat.size) throw ArchiveError("Cannot read back ZIP archive");
  return archive;
}

}  // namespace pelio::archive
