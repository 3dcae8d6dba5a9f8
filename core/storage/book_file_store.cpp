/*
 * Maps a book id to one file in the books folder and writes, reads, deletes or looks for that
 * file. Saving, loading and removing go through path_of, which checks the id and the folder before
 * a path is built; exists makes the same checks itself because it must answer false instead of
 * throwing. System errors are turned into CommandError with the system's message.
 */
#include "storage/book_file_store.hpp"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "shell/command_registry.hpp"
#include "util/atomic_file.hpp"
#include "util/read_file.hpp"

namespace pelio::storage {
namespace {

[[noreturn]] void throw_os_error(int err) { throw shell::CommandError(std::system_category().message(err)); }

constexpr std::string_view kHashedNamePrefix = "=sha256=";

// Two hex digits per digest byte, high half first: the 32 bytes of SHA-256 give 64 digits, so a
// hashed file name is 72 characters with its prefix.
std::string sha256_hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw shell::CommandError("Cannot name the book's file");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace

bool is_valid_book_id(std::string_view id) {
  // The explicit length 3 keeps the NUL in the set; built from the bare literal, the view would
  // end before it.
  return !id.empty() && id != "." && id != ".." && id.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string book_file_name(std::string_view id) {
  // An id of 200 bytes keeps its own name and one of 201 is hashed. Changing this rule would make
  // files already stored under the old names unreachable.
  const bool plain = id.size() <= kPlainBookFileNameMax && !id.starts_with(kHashedNamePrefix) &&
                     !id.starts_with(util::kAtomicTempPrefix);
  return plain ? std::string(id) : std::string(kHashedNamePrefix) + sha256_hex(id);
}

std::filesystem::path BookFileStore::path_of(std::string_view id) const {
  if (!is_valid_book_id(id)) throw shell::CommandError("Invalid book id");
  if (folder_.empty()) throw shell::CommandError("The books folder is not available");
  return folder_ / book_file_name(id);
}

void BookFileStore::save(std::string_view id, std::span<const std::byte> bytes) const {
  const auto path = path_of(id);
  try {
    util::write_file_atomically(path, bytes);
  } catch (const std::system_error& error) {
    throw shell::CommandError(error.code().message());
  }
}

shell::BlobPtr BookFileStore::load(std::string_view id) const {
  try {
    return shell::make_memory_blob(util::read_file(path_of(id)));
  } catch (const std::system_error& error) {
    throw shell::CommandError(error.code().message());
  }
}

void BookFileStore::remove(std::string_view id) const {
  // unlink, not remove: a folder under that name is never deleted.
  if (::unlink(path_of(id).c_str()) != 0) throw_os_error(errno);
}

bool BookFileStore::exists(std::string_view id) const noexcept {
  if (!is_valid_book_id(id) || folder_.empty()) return false;
  try {
    struct stat info {};
    return ::stat((folder_ / book_file_name(id)).c_str(), &info) == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace pelio::storage
