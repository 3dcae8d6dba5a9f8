/*
 * Opens a Word package and loads the text parts the converter needs, while pictures stay in the
 * archive until asked for. The constructor does the work in order: it finds the main part, reads
 * it, then loads its relationships, which in turn locate the notes. After that the object is only
 * read: relationship ids lead to package paths, and those paths lead to picture bytes. The free
 * functions classify data by its leading bytes and pictures by their file extension.
 */
#include "text/docx_package.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "archive/archive_path.hpp"
#include "text/ooxml.hpp"
#include "util/ascii.hpp"

namespace pelio::text {
namespace {

constexpr std::string_view kDefaultMainPart = "word/document.xml";

// Relationships sit in a _rels folder beside their part: word/document.xml gives
// word/_rels/document.xml.rels, and a part at the package root gives _rels/<name>.rels.
std::string relationships_path_of(const std::string& part_path) {
  const std::string folder = archive::parent_folder(part_path);
  const std::string name = part_path.substr(folder.empty() ? 0 : folder.size() + 1);
  return (folder.empty() ? "" : folder + "/") + "_rels/" + name + ".rels";
}

}  // namespace

std::optional<std::string> image_mime_type(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string ext = util::ascii_lower(path.substr(dot + 1));
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe") return "image/jpeg";
  if (ext == "gif") return "image/gif";
  if (ext == "bmp") return "image/bmp";
  if (ext == "webp") return "image/webp";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "tif" || ext == "tiff") return "image/tiff";
  return std::nullopt;  // EMF, WMF … have no browser decoder
}

DocxSignature docx_signature(std::string_view bytes) {
  if (bytes.starts_with(std::string_view("PK\x03\x04", 4))) return DocxSignature::Zip;
  if (!bytes.starts_with(std::string_view("\xD0\xCF\x11\xE0", 4))) return DocxSignature::Other;
  // Directory entry names of a compound file are UTF-16LE.
  static constexpr std::string_view kEncryptedStream{
      "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32};
  // Searches all the bytes for the stream name instead of parsing the directory. The name is 16
  // letters of two bytes each, hence the explicit length of 32, which keeps the zero bytes in the
  // view.
  return bytes.find(kEncryptedStream) != std::string_view::npos ? DocxSignature::Encrypted : DocxSignature::LegacyDoc;
}

DocxPackage::DocxPackage(shell::BlobPtr blob) : zip_(std::move(blob)) {
  const std::string main_part = main_part_path();
  auto document = read_optional(main_part);
  if (!document) throw std::runtime_error("the package has no main document part (" + main_part + ")");
  document_xml_ = std::move(*document);
  styles_xml_ = read_optional("word/styles.xml").value_or("");
  numbering_xml_ = read_optional("word/numbering.xml").value_or("");
  // Must come before the two related_part calls below, which search the relationships; with an
  // empty map they would return their fallback paths.
  load_relationships(main_part);
  footnotes_xml_ = read_optional(related_part("/footnotes", "word/footnotes.xml")).value_or("");
  endnotes_xml_ = read_optional(related_part("/endnotes", "word/endnotes.xml")).value_or("");
}

std::string DocxPackage::related_part(std::string_view type_suffix, std::string_view fallback) const {
  // The map is ordered by id text, so rId10 is tried before rId2 and the first match wins.
  // Comparing only the end of the type accepts both the transitional and the strict URI forms.
  // External targets are passed over because they are not package paths.
  for (const auto& [id, rel] : relationships_)
    if (!rel.external && std::string_view(rel.type).ends_with(type_suffix)) return rel.target;
  return std::string(fallback);
}

std::string DocxPackage::main_part_path() const {
  const auto package_rels = read_optional("_rels/.rels");
  if (!package_rels) return std::string(kDefaultMainPart);
  pugi::xml_document xml;
  ooxml::load_part(xml, *package_rels, "_rels/.rels");
  for (const pugi::xml_node& rel : ooxml::child(xml, "Relationships").children()) {
    if (!std::string_view(ooxml::attribute(rel, "Type")).ends_with("/officeDocument")) continue;
    // Targets here are resolved from the package root. One that does not resolve is skipped, and
    // the search goes on before falling back to the default part.
    if (auto path = archive::resolve_entry_path("", ooxml::attribute(rel, "Target"))) return *path;
  }
  return std::string(kDefaultMainPart);
}

// Only an absent entry gives nullopt. A read that fails throws through: read_picture catches the
// archive's error, while the constructor lets it end the opening.
std::optional<std::string> DocxPackage::read_optional(const std::string& path) const {
  const archive::ArchiveEntry* entry = zip_.find(path);
  if (!entry) return std::nullopt;
  return zip_.read(*entry);
}

void DocxPackage::load_relationships(const std::string& part_path) {
  const std::string path = relationships_path_of(part_path);
  const auto xml_text = read_optional(path);
  if (!xml_text) return;
  pugi::xml_document xml;
  ooxml::load_part(xml, *xml_text, path);
  const std::string folder = archive::parent_folder(part_path);
  for (const pugi::xml_node& rel : ooxml::child(xml, "Relationships").children()) {
    const std::string id(ooxml::attribute(rel, "Id"));
    const std::string_view target = ooxml::attribute(rel, "Target");
    const std::string type(ooxml::attribute(rel, "Type"));
    if (ooxml::attribute(rel, "TargetMode") == "External") {
      relationships_[id] = {std::string(target), true, type};
    } else if (auto resolved = archive::resolve_entry_path(folder, target)) {
      relationships_[id] = {*resolved, false, type};
    }
  }
}

// The pointer refers into the map, which is filled only during construction, so it stays valid as
// long as the package lives.
const Relationship* DocxPackage::relationship(std::string_view id) const {
  const auto it = relationships_.find(id);
  return it == relationships_.end() ? nullptr : &it->second;
}

std::optional<std::string> DocxPackage::image_path(std::string_view relationship_id) const {
  const Relationship* rel = relationship(relationship_id);
  if (!rel || rel->external || !image_mime_type(rel->target) || !zip_.find(rel->target)) return std::nullopt;
  return rel->target;
}

// The type is checked before reading, so a path such as word/document.xml yields nothing.
std::optional<DocxPackage::Picture> DocxPackage::read_picture(const std::string& path) const {
  auto mime = image_mime_type(path);
  if (!mime) return std::nullopt;
  try {
    auto bytes = read_optional(path);
    if (!bytes) return std::nullopt;
    return Picture{std::move(*mime), std::move(*bytes)};
  } catch (const archive::ArchiveError&) {
    return std::nullopt;  // a damaged or oversized picture costs only itself
  }
}

}  // namespace pelio::text
