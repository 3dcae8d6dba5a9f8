#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelio::epub {

// A book that cannot be read at all; the text says why.
class EpubError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct EpubMetadata {
  std::string title;  // empty when the package names none
  std::vector<std::string> creators;
  std::string language;
  std::string identifier;
  std::string publisher;
  std::string date;
  std::string description;
  std::vector<std::string> subjects;
};

struct ManifestItem {
  std::string id;
  std::string href;  // as written in the package document
  std::string path;  // archive path, resolved, percent-decoded and normalised
  std::string media_type;
  std::string properties;
  std::string fallback;  // id of the item to use where this one cannot be; empty when none
};

struct SpineItem {
  std::string idref;
  std::string href;  // as written in the package document
  std::string path;  // archive path of the content document
  std::string media_type;
  bool linear = true;
};

// What the package document (the .opf file) says.
struct PackageDocument {
  std::string path;  // archive path of the package document
  EpubMetadata metadata;
  std::vector<ManifestItem> manifest;
  std::vector<SpineItem> spine;
  std::string nav_path;    // EPUB 3 navigation document, empty when none
  std::string ncx_path;    // EPUB 2 NCX, empty when none
  std::string cover_path;  // cover image, empty when none
};

// The package document's path as META-INF/container.xml names it; nullopt
// when the container file is missing or names none.
std::optional<std::string> package_path_from_container(std::string_view container_xml);

// Parses the package document at archive path `path`. Throws EpubError when
// it is not XML or has no <package>; manifest items whose paths escape the
// archive and spine references to unknown items are left out.
PackageDocument parse_package_document(std::string_view xml, std::string_view path);

}  // namespace pelio::epub
