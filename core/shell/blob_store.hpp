#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace pelio::shell {

// Immutable bytes held by the host. Bytes cross the bridge as blob ids,
// never as JSON.
class Blob {
 public:
  virtual ~Blob() = default;
  virtual std::span<const std::byte> bytes() const = 0;
  size_t size() const { return bytes().size(); }
  std::string_view view() const {
    const auto b = bytes();
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
};

using BlobPtr = std::shared_ptr<const Blob>;

BlobPtr make_memory_blob(std::string bytes);
BlobPtr make_memory_blob(std::vector<std::byte> bytes);
// Reads the whole file into memory (a copy, so a file changed or truncated
// later cannot pull bytes from under a reader); throws std::runtime_error
// with the operating system's description when it cannot be read.
BlobPtr read_file_blob(const std::filesystem::path& path);

// Registry of blobs by id, shared by every command and the pelio:// scheme.
// Thread-safe. A blob lives until it is released (or the process ends);
// holders of a BlobPtr keep it alive past release.
class BlobStore {
 public:
  std::string add(BlobPtr blob);
  // Throws CommandError "Unknown blob: <id>" when absent.
  BlobPtr get(const std::string& id) const;
  BlobPtr find(const std::string& id) const;  // nullptr when absent
  void release(const std::string& id);
  size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, BlobPtr> blobs_;
};

}  // namespace pelio::shell
