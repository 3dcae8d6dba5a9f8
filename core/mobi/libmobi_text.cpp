#include "mobi/libmobi_text.hpp"

#include <mobi.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "mobi/palm_database.hpp"

namespace pelio::mobi {
namespace {

struct MobiDataFree {
  void operator()(MOBIData* data) const { mobi_free(data); }
};
struct RawmlFree {
  void operator()(MOBIRawml* rawml) const { mobi_free_rawml(rawml); }
};
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};
using MobiDataPtr = std::unique_ptr<MOBIData, MobiDataFree>;

// The book loaded by libmobi; refused when it is encrypted.
MobiDataPtr load_book(std::string_view bytes) {
  if (bytes.empty()) throw MobiError("the book is empty");
  // fmemopen only reads; the buffer is never written through.
  std::unique_ptr<FILE, FileClose> file(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
  MobiDataPtr data(mobi_init());
  if (!file || !data) throw MobiError("out of memory");
  if (mobi_load_file(data.get(), file.get()) != MOBI_SUCCESS) throw MobiError("the book could not be read");
  if (mobi_is_encrypted(data.get())) throw MobiError("this book is DRM-protected");
  return data;
}

}  // namespace

std::string kf8_markup(std::string_view bytes) {
  const MobiDataPtr data = load_book(bytes);
  std::unique_ptr<MOBIRawml, RawmlFree> rawml(mobi_init_rawml(data.get()));
  if (!rawml) throw MobiError("out of memory");
  if (mobi_parse_rawml_opt(rawml.get(), data.get(), false, false, true) != MOBI_SUCCESS)
    throw MobiError("the KF8 book's text could not be rebuilt");
  std::string markup;
  for (const MOBIPart* part = rawml->markup; part != nullptr; part = part->next) {
    if (part->type != T_HTML || part->data == nullptr) continue;
    markup.append(reinterpret_cast<const char*>(part->data), part->size);
    markup += '\n';
  }
  return markup;
}

std::optional<std::string> huffcdic_text(std::string_view bytes, size_t max_text_bytes) {
  const MobiDataPtr data = load_book(bytes);
  // libmobi bounds the text by the record count times the record size.
  const size_t most = mobi_get_text_maxsize(data.get());
  if (most == MOBI_NOTSET) throw MobiError("the book's text records are damaged");
  const size_t room = std::min(most, max_text_bytes);
  if (data->rh->text_length > room) {
    if (room < most) return std::nullopt;
    throw MobiError("the book's text records are damaged");
  }
  // libmobi ends the text with a NUL past the length it reports.
  const auto buffer = std::make_unique_for_overwrite<char[]>(room + 1);
  size_t length = room;
  const MOBI_RET result = mobi_get_rawml(data.get(), buffer.get(), &length);
  if (result == MOBI_PARAM_ERR && room < most) return std::nullopt;  // its buffer ran out
  if (result != MOBI_SUCCESS) throw MobiError("the book's compressed text could not be read");
  return std::string(buffer.get(), length);
}

}  // namespace pelio::mobi
