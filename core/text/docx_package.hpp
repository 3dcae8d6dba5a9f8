#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "archive/zip_archive.hpp"
#include "shell/blob_store.hpp"

namespace pelio::text {

inline constexpr std::string_view kLegacyDocMessage =
    "Legacy .doc files are not supported. Please save the document as .docx and try again.";
inline constexpr std::string_view kNotDocxMessage = "Not a valid .docx file.";
inline constexpr std::string_view kPasswordProtectedMessage = "This document is password-protected";

enum class DocxSignature { Zip, LegacyDoc, Encrypted, Other };

// What the bytes say: a ZIP container (50 4B 03 04), a password-protected
// Word document (a compound binary file, D0 CF 11 E0, holding the stream
// "EncryptedPackage" that wraps the encrypted package), an old compound
// binary Word file, or anything else.
DocxSignature docx_signature(std::string_view bytes);

struct Relationship {
  std::string target;  // resolved package path, or the URL of an external target
  bool external = false;
  std::string type;    // the relationship type URI
};

// Media type of a picture a browser can show, by its file name; none for
// EMF, WMF and other kinds without a browser decoder.
std::optional<std::string> image_mime_type(std::string_view path);

// The parts of a Word package the converter reads: the main document part
// (found through the package relationships), its relationships, styles,
// numbering, footnotes and endnotes. Reading goes through the archive
// module's caps. Pictures are read only when asked for, one at a time.
class DocxPackage {
 public:
  // Throws (with the reason) when the archive is damaged or has no document.
  explicit DocxPackage(shell::BlobPtr blob);

  const std::string& document_xml() const { return document_xml_; }
  const std::string& styles_xml() const { return styles_xml_; }        // "" when absent
  const std::string& numbering_xml() const { return numbering_xml_; }  // "" when absent
  const std::string& footnotes_xml() const { return footnotes_xml_; }  // "" when absent
  const std::string& endnotes_xml() const { return endnotes_xml_; }    // "" when absent
  const Relationship* relationship(std::string_view id) const;

  // The package path of the picture a relationship points at; none when it
  // is missing, external, or of a kind a browser cannot show.
  std::optional<std::string> image_path(std::string_view relationship_id) const;

  struct Picture {
    std::string mime_type;
    std::string bytes;
  };
  // A picture of the package by its path; none when there is no such
  // picture (or it is damaged or past the archive's caps).
  std::optional<Picture> read_picture(const std::string& path) const;

 private:
  std::string main_part_path() const;
  std::optional<std::string> read_optional(const std::string& path) const;
  void load_relationships(const std::string& part_path);
  std::string related_part(std::string_view type_suffix, std::string_view fallback) const;

  archive::ZipArchive zip_;
  std::string document_xml_, styles_xml_, numbering_xml_, footnotes_xml_, endnotes_xml_;
  std::map<std::string, Relationship, std::less<>> relationships_;
};

}  // namespace pelio::text
