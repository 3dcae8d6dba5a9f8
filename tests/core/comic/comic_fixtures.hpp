#pragma once
#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive/zip_writer.hpp"
#include "comic/utf8_locale.hpp"

namespace pelio::comic::testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string zip_of(const Entries& entries) {
  archive::ZipWriter writer;
  for (const auto& [name, bytes] : entries) writer.add(name, bytes);
  return writer.finish();
}

// An archive written by libarchive in the given format (7-Zip, tar …);
// names are UTF-8.
inline std::string libarchive_write(const Entries& entries, int (*set_format)(struct archive*)) {
  const ScopedUtf8Locale utf8;  // the writer turns names into UTF-16 through the locale
  std::string buffer(1 << 20, '\0');
  size_t used = 0;
  struct archive* out = archive_write_new();
  set_format(out);
  archive_write_open_memory(out, buffer.data(), buffer.size(), &used);
  for (const auto& [name, bytes] : entries) {
    struct archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, name.c_str());
    archive_entry_set_size(entry, la_int64_t(bytes.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_write_header(out, entry);
    archive_write_data(out, bytes.data(), bytes.size());
    archive_entry_free(entry);
  }
  archive_write_close(out);
  archive_write_free(out);
  buffer.resize(used);
  return buffer;
}

inline std::string seven_zip_of(const Entries& entries) { return libarchive_write(entries, archive_write_set_format_7zip); }
inline std::string tar_of(const Entries& entries) { return libarchive_write(entries, archive_write_set_format_pax_restricted); }

inline void put_le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}

// A RAR 4 header block: its CRC (low half of the CRC-32 of the rest) first.
inline std::string rar_block(const std::string& after_crc) {
  std::string block;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(after_crc.data()), uInt(after_crc.size()));
  put_le(block, crc & 0xFFFF, 2);
  return block + after_crc;
}

// A RAR 4 archive of stored (uncompressed) entries, written by hand: no
// RAR writer is free software. A solid archive says so in its main header
// and on every file after the first.
inline std::string rar_of(const Entries& entries, bool solid = false) {
  std::string out("Rar!\x1A\x07\x00", 7);
  std::string main_header;
  put_le(main_header, 0x73, 1);
  put_le(main_header, solid ? 0x0008 : 0, 2);
  put_le(main_header, 13, 2);
  put_le(main_header, 0, 6);
  out += rar_block(main_header);
  for (const auto& [name, bytes] : entries) {
    std::string file;
    put_le(file, 0x74, 1);
    put_le(file, 0x8000 | (solid && &name != &entries.front().first ? 0x0010 : 0), 2);
    put_le(file, 32 + name.size(), 2);
    put_le(file, bytes.size(), 4);
    put_le(file, bytes.size(), 4);
    put_le(file, 3, 1);  // Unix
    put_le(file, crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())), 4);
    put_le(file, 0x5A210000, 4);  // 2025-01-01
    put_le(file, 20, 1);
    put_le(file, 0x30, 1);  // stored
    put_le(file, name.size(), 2);
    put_le(file, 0100644, 4);
    file += name;
    out += rar_block(file) + bytes;
  }
  std::string end;
  put_le(end, 0x7B, 1);
  put_le(end, 0x4000, 2);
  put_le(end, 7, 2);
  return out + rar_block(end);
}

// A PNG header claiming the given size (no pixel data follows).
inline std::string png_header(uint32_t width, uint32_t height) {
  std::string png("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
  for (const uint32_t v : {width, height})
    for (int i = 3; i >= 0; --i) png.push_back(char(v >> (8 * i)));
  png += std::string("\x08\x02\x00\x00\x00", 5);
  png += std::string(4, '\0');  // CRC, unchecked by readers of the size
  return png;
}

}  // namespace pelio::comic::testing
