/*
 * Keeps byte buffers in memory and hands them out by random id. The two blob classes each own the
 * container they were given, so no bytes are copied on the way in; BlobStore maps ids to shared
 * pointers, with one mutex guarding every access to the map.
 */
#include "shell/blob_store.hpp"

#include <random>

#include "shell/command_registry.hpp"
#include "util/read_file.hpp"

namespace pelio::shell {
namespace {

class MemoryBlob final : public Blob {
 public:
  explicit MemoryBlob(std::string data) : data_(std::move(data)) {}
  std::span<const std::byte> bytes() const override {
    // The span points into data_, so it holds only while the blob is alive.
    return std::as_bytes(std::span(data_.data(), data_.size()));
  }

 private:
  std::string data_;
};

class VectorBlob final : public Blob {
 public:
  explicit VectorBlob(std::vector<std::byte> data) : data_(std::move(data)) {}
  std::span<const std::byte> bytes() const override { return data_; }

 private:
  std::vector<std::byte> data_;
};

std::string new_blob_id() {
  // The generator is shared by all threads and changes with each draw, hence a lock of its own.
  static std::mutex mutex;
  static std::mt19937_64 rng{std::random_device{}()};
  std::lock_guard lock(mutex);
  static const char* hex = "0123456789abcdef";
  std::string id = "b";
  uint64_t value = rng();
  // Sixteen steps of 4 bits use up the 64-bit value, lowest digit first: 0x1a gives "ba1" followed
  // by fourteen zeros.
  for (int i = 0; i < 16; ++i, value >>= 4) id += hex[value & 0xF];
  return id;
}

}  // namespace

BlobPtr make_memory_blob(std::string bytes) { return std::make_shared<MemoryBlob>(std::move(bytes)); }

BlobPtr make_memory_blob(std::vector<std::byte> bytes) {
  return std::make_shared<VectorBlob>(std::move(bytes));
}

BlobPtr read_file_blob(const std::filesystem::path& path) {
  return make_memory_blob(util::read_file(path));
}

std::string BlobStore::add(BlobPtr blob) {
  std::string id = new_blob_id();
  std::lock_guard lock(mutex_);
  blobs_.emplace(id, std::move(blob));
  return id;
}

BlobPtr BlobStore::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  const auto it = blobs_.find(id);
  return it == blobs_.end() ? nullptr : it->second;
}

BlobPtr BlobStore::get(const std::string& id) const {
  // find takes the lock itself, so it must not be called with mutex_ held.
  if (auto blob = find(id)) return blob;
  throw CommandError("Unknown blob: " + id);
}

void BlobStore::release(const std::string& id) {
  std::lock_guard lock(mutex_);
  blobs_.erase(id);
}

size_t BlobStore::count() const {
  std::lock_guard lock(mutex_);
  return blobs_.size();
}

}  // namespace pelio::shell
