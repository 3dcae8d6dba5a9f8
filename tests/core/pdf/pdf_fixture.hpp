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
  std::string user_password;   // encrypts (AES-256) when this or the owner password is set
  std::string owner_password;  // "<user password>-owner" when left empty
  bool compress = false;
};

// Writes a PDF made with MuPDF's own PDF writer and returns its bytes.
std::string make_pdf(const PdfRecipe& recipe);

// A PDF written by hand from object bodies: object i+1 is objects[i],
// object 1 must be the catalogue. The cross-reference table is exact.
// `trailer` adds entries to the trailer dictionary.
std::string raw_pdf(const std::vector<std::string>& objects, const std::string& trailer = "");

// A content stream object holding `content`, with `dict` entries added.
std::string stream_object(const std::string& content, const std::string& dict = "");

// A PDF whose text is in the clear but whose attachment is encrypted (the
// standard security handler's EFF filter) under the user password `password`.
std::string attachment_encrypted_pdf(const std::string& page_text, const std::string& password);

// `count` letter pages, page i (1-based) reading "Page i" and a line of words.
PdfRecipe numbered_pages(int count);

}  // namespace pelio::pdf::testing
