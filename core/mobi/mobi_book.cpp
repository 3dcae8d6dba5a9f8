#include "mobi/mobi_book.hpp"

#include "mobi/book_text.hpp"
#include "mobi/libmobi_text.hpp"
#include "mobi/mobi_header.hpp"
#include "mobi/palm_database.hpp"
#include "mobi/palmdoc.hpp"
#include "text/text_decoding.hpp"
#include "util/html_nesting.hpp"
#include "util/work_deadline.hpp"

namespace pelio::mobi {
namespace {

constexpr uint32_t kExthAuthor = 100;
constexpr uint32_t kExthCoverOffset = 201;
constexpr uint32_t kExthThumbOffset = 202;
constexpr uint32_t kExthUpdatedTitle = 503;
constexpr uint32_t kKf8Version = 8;
constexpr size_t kDefaultTextRecordSize = 4096;

// Mobipocket books keep their encryption type in record 0 (1: the old
// scheme, 2: the current one), with or without a MOBI header after it;
// plain PalmDOC books keep their reading position there.
void refuse_encrypted(const PalmDatabase& db, const MobiHeader& header) {
  const bool mobipocket = header.has_mobi_header || db.type_and_creator() == "BOOKMOBI";
  if (mobipocket && header.encryption != 0) throw MobiError("this book is DRM-protected");
}

void refuse_past(size_t size, size_t max_text_bytes) {
  if (size <= max_text_bytes) return;
  const std::string limit = max_text_bytes >= (size_t(1) << 20) ? std::to_string(max_text_bytes >> 20) + " MB"
                                                                 : std::to_string(max_text_bytes >> 10) + " KB";
  throw MobiError("this book's text is larger than " + limit + " once decompressed");
}

std::string raw_text(std::string_view bytes, const PalmDatabase& db, const MobiHeader& header,
                     size_t max_text_bytes) {
  if (header.compression == kHuffCdicCompression) {
    std::optional<std::string> text = huffcdic_text(bytes, max_text_bytes);
    if (!text) refuse_past(max_text_bytes + 1, max_text_bytes);
    return std::move(*text);
  }
  std::string raw;
  const size_t last = std::min<size_t>(header.text_record_count, db.record_count() - 1);
  const size_t record_size = header.text_record_size != 0 ? header.text_record_size : kDefaultTextRecordSize;
  for (size_t i = 1; i <= last; ++i) {
    util::check_work_deadline();
    std::string_view record = db.record(i);
    record.remove_suffix(trailing_entries_size(record, header.extra_flags));
    // One byte past the cap is enough to know the book passes it; no
    // compressed record expands past the size the header gives every record.
    const size_t room = max_text_bytes + 1 - raw.size();
    if (header.compression == kPalmDocCompression) raw += decompress_palmdoc(record, std::min(room, record_size));
    else raw.append(record.substr(0, room));
    refuse_past(raw.size(), max_text_bytes);
  }
  return raw;
}

std::optional<std::string> clean(std::optional<std::string> raw, uint32_t encoding) {
  if (!raw) return std::nullopt;
  // Metadata strings are often padded with NUL bytes.
  std::string text = decode_book_text(std::string_view(*raw).substr(0, raw->find('\0')), encoding);
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::nullopt;
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<std::string> authors(const MobiHeader& header) {
  std::string joined;
  const auto [from, to] = header.exth.equal_range(kExthAuthor);
  for (auto it = from; it != to; ++it) {
    if (auto name = clean(it->second, header.encoding)) joined += (joined.empty() ? "" : ", ") + *name;
  }
  return joined.empty() ? std::nullopt : std::optional(joined);
}

std::optional<std::string> cover_record(const PalmDatabase& db, const MobiHeader& header) {
  if (header.first_image_record == 0 || header.first_image_record == 0xFFFFFFFF) return std::nullopt;
  auto offset = header.exth_number(kExthCoverOffset);
  if (!offset || *offset == 0xFFFFFFFF) offset = header.exth_number(kExthThumbOffset);
  if (!offset || *offset == 0xFFFFFFFF) return std::nullopt;
  const uint64_t index = uint64_t(header.first_image_record) + *offset;
  if (index >= db.record_count()) return std::nullopt;
  const std::string_view record = db.record(size_t(index));
  if (record.empty()) return std::nullopt;
  return std::string(record);
}

// The readable text of the book's markup, refusing markup nested past what
// any real book needs (the parser's time and stack grow with the depth).
std::string markup_text(const std::string& markup) {
  if (util::html_nesting_exceeds(markup))
    throw MobiError("this book's markup is nested more than " + std::to_string(util::kMaxHtmlNesting) +
                    " levels deep");
  return html_to_text(markup);
}

}  // namespace

std::string_view text_path_name(TextPath path) {
  switch (path) {
    case TextPath::PalmDoc: return "palmdoc";
    case TextPath::Uncompressed: return "uncompressed";
    case TextPath::HuffCdic: return "huffcdic";
    case TextPath::Kf8: return "kf8";
  }
  return {};
}

MobiBook load_mobi(std::string_view bytes, size_t max_text_bytes) {
  const PalmDatabase db(bytes);
  const MobiHeader header = parse_mobi_header(db.record(0));
  refuse_encrypted(db, header);

  MobiBook book;
  std::string text;
  if (header.has_mobi_header && header.version == kKf8Version) {
    book.path = TextPath::Kf8;
    std::string markup = kf8_markup(bytes);
    refuse_past(markup.size(), max_text_bytes);
    text = markup_text(decode_book_text(markup, header.encoding));
  } else {
    book.path = header.compression == kPalmDocCompression   ? TextPath::PalmDoc
                : header.compression == kHuffCdicCompression ? TextPath::HuffCdic
                                                             : TextPath::Uncompressed;
    text = decode_book_text(raw_text(bytes, db, header, max_text_bytes), header.encoding);
    if (looks_like_html(text)) text = markup_text(text);
  }
  if (text::is_blank(text)) throw MobiError("Could not extract text from MOBI file");

  book.text = std::move(text);
  book.title = clean(header.exth_text(kExthUpdatedTitle), header.encoding);
  if (!book.title) book.title = clean(header.full_name.empty() ? std::nullopt : std::optional(header.full_name), header.encoding);
  // A plain PalmDOC book has only the name of its database.
  if (!book.title) book.title = clean(db.name(), header.encoding);
  book.author = authors(header);
  book.cover = cover_record(db, header);
  return book;
}

}  // namespace pelio::mobi
