#include "mobi/kf8_text.hpp"

#include <mobi.h>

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

}  // namespace

std::string kf8_markup(std::string_view bytes) {
  if (bytes.empty()) throw MobiError("the book is empty");
  // fmemopen only reads; the buffer is never written through.
  std::unique_ptr<FILE, FileClose> file(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
  std::unique_ptr<MOBIData, MobiDataFree> data(mobi_init());
  if (!file || !data) throw MobiError("out of memory");
  if (mobi_load_file(data.get(), file.get()) != MOBI_SUCCESS) throw MobiError("the KF8 book could not be read");
  if (mobi_is_encrypted(data.get())) throw MobiError("this book is DRM-protected");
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

}  // namespace pelio::mobi
