#pragma once
#include <string>
#include <utility>
#include <vector>

// Builds small EPUB files for tests and benchmarks.
namespace pelio::epub::testing {

struct FixtureSection {
  std::string file;  // relative to the package folder, e.g. "text/ch1.xhtml"
  std::string id;
  std::string content;  // the whole document; see xhtml_page()
  std::string media_type = "application/xhtml+xml";
  std::string manifest_href;  // written in the package document instead of `file` when set
  std::string fallback;       // manifest id of the item's fallback, when set
};

struct FixtureTocEntry {
  std::string href;  // relative to the package folder
  std::string label;
  std::vector<FixtureTocEntry> children;
};

enum class FixtureNavigation { Nav, Ncx, Both, None };

struct FixtureBook {
  std::string title = "A Test Book";
  std::string package_folder = "OEBPS";
  std::vector<FixtureSection> sections;
  std::vector<FixtureTocEntry> toc;
  FixtureNavigation navigation = FixtureNavigation::Nav;
  std::string nav_override;  // replaces the generated navigation document when set
  std::vector<std::pair<std::string, std::string>> manifest_extras;  // id, href (raw)
  std::vector<std::pair<std::string, std::string>> extra_entries;    // archive name, bytes
  std::vector<std::string> extra_spine_ids;                          // itemrefs added after the sections
};

// An XHTML document whose body holds `body_markup`.
std::string xhtml_page(const std::string& body_markup, const std::string& head_title = "Page");

std::string make_epub(const FixtureBook& book);

}  // namespace pelio::epub::testing
