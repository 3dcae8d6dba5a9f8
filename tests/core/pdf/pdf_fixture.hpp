#pragma once
#include <string>
#include <vector>

namespace pelio::pdf::testing {

struct FixtureOutline {
  std::string title;
  int page = -1;  // 0-based target, -1 for an item without one
  std::vector<FixtureOutline> children;
};

struct FixturePage {
  std::vector<std::string> lines;  // ASCII text, one Helvetica line each
  float width = 612;
  float height = 792;
};

struct PdfRecipe {
  std::vector<FixturePage> pages;
  std::string title;  // "info:Title"; UTF-8, left out when empty
  std::vector<FixtureOutline> outline;
  std::string user_password;  // encrypts (AES-256) when set
  bool compress = false;
};

// Writes a PDF made with MuPDF's own PDF writer and returns its bytes.
std::string make_pdf(const PdfRecipe& recipe);

// `count` letter pages, page i (1-based) reading "Page i" and a line of words.
PdfRecipe numbered_pages(int count);

}  // namespace pelio::pdf::testing
