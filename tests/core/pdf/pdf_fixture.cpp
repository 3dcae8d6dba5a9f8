/*
 * Builds PDF files in memory as byte strings, by two routes. make_pdf feeds a recipe to one
 * Writer, which assembles a document through MuPDF and serialises it last; pages go in before the
 * outline, whose destinations look up page objects that must already exist. raw_pdf instead joins
 * object bodies given as text and computes only the framing around them, so a caller can describe
 * broken structures exactly. attachment_encrypted_pdf takes this second route after deriving its
 * encryption entries with the MD5 and RC4 helpers.
 */
#include "pdf_fixture.hpp"

#include <array>
#include <cstdio>
#include <cstring>

#include "pdf/mupdf_call.hpp"
#include "pdf/mupdf_handles.hpp"

namespace pelio::pdf::testing {
namespace {

// Makes a PDF literal string. Parentheses and backslashes are escaped because a bare one could end
// the string early or alter it: a(b becomes (a\(b).
std::string pdf_string(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// The first baseline lies 72 points below the top edge, and 16 TL makes each T* step down 16
// points: on a 792-point page the lines sit at 720, 704, 688.
std::string content_stream(const FixturePage& page) {
  std::string content = "BT /F1 12 Tf 16 TL 72 " + std::to_string(page.height - 72) + " Td\n";
  for (const auto& line : page.lines) content += pdf_string(line) + " Tj T*\n";
  return content + "ET\n";
}

// Holds one document under construction. MuPDF reports errors with longjmp, which runs no C++
// destructors, so the lambdas create only plain pointers and the owning handles are made after the
// call returns.
class Writer {
 public:
  Writer() : ctx_(thread_context()) {
    pdf_document* doc = nullptr;
    mupdf_call(ctx_, [&]() noexcept { doc = pdf_create_document(ctx_); });
    doc_ = PdfWriterHandle(ctx_, doc);
    pdf_obj* resources = nullptr;
    mupdf_call(ctx_, [&]() noexcept {
      resources = pdf_new_dict(ctx_, doc_.get(), 1);
      pdf_obj* font = pdf_add_new_dict(ctx_, doc_.get(), 4);
      pdf_dict_put(ctx_, font, PDF_NAME(Type), PDF_NAME(Font));
      pdf_dict_put(ctx_, font, PDF_NAME(Subtype), PDF_NAME(Type1));
      pdf_dict_put_name(ctx_, font, PDF_NAME(BaseFont), "Helvetica");
      pdf_dict_put(ctx_, font, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
      // The _drop variant hands over the local font reference. The font is an indirect object, so
      // all pages share it through resources_.
      pdf_dict_puts_drop(ctx_, pdf_dict_put_dict(ctx_, resources, PDF_NAME(Font), 1), "F1", font);
    });
    resources_ = PdfObjHandle(ctx_, resources);
  }

  void add_page(const FixturePage& page) {
    const std::string content = content_stream(page);
    fz_buffer* raw = nullptr;
    mupdf_call(ctx_, [&]() noexcept {
      // Copied because the document keeps the buffer for the page's stream, while `content` dies
      // with this function.
      raw = fz_new_buffer_from_copied_data(ctx_, reinterpret_cast<const unsigned char*>(content.data()),
                                           content.size());
    });
    BufferHandle buffer(ctx_, raw);
    mupdf_call(ctx_, [&]() noexcept {
      pdf_obj* page_obj =
          pdf_add_page(ctx_, doc_.get(), fz_make_rect(0, 0, page.width, page.height), 0, resources_.get(), buffer.get());
      // Position -1 appends, so recipe order is page order and outline targets can use recipe
      // indices.
      pdf_insert_page(ctx_, doc_.get(), -1, page_obj);
      pdf_drop_obj(ctx_, page_obj);
    });
  }

  void set_title(const std::string& title) {
    mupdf_call(ctx_, [&]() noexcept {
      pdf_obj* info = pdf_add_new_dict(ctx_, doc_.get(), 1);
      // Takes UTF-8 and stores it in a PDF text string encoding, so non-ASCII titles survive.
      pdf_dict_put_text_string(ctx_, info, PDF_NAME(Title), title.c_str());
      pdf_dict_put_drop(ctx_, pdf_trailer(ctx_, doc_.get()), PDF_NAME(Info), info);
    });
  }

  void set_outline(const std::vector<FixtureOutline>& items) {
    pdf_obj* root = nullptr;
    mupdf_call(ctx_, [&]() noexcept {
      root = pdf_add_new_dict(ctx_, doc_.get(), 4);
      pdf_dict_put(ctx_, root, PDF_NAME(Type), PDF_NAME(Outlines));
      pdf_obj* catalog = pdf_dict_get(ctx_, pdf_trailer(ctx_, doc_.get()), PDF_NAME(Root));
      pdf_dict_put(ctx_, catalog, PDF_NAME(Outlines), root);
    });
    // The catalogue holds its own reference; this one keeps `root` valid while add_items fills it
    // and releases it even if that throws.
    PdfObjHandle owned_root(ctx_, root);
    add_items(root, items);
  }

  std::string write(const std::string& password, const std::string& owner, bool compress) {
    fz_buffer* raw_buffer = nullptr;
    mupdf_call(ctx_, [&]() noexcept { raw_buffer = fz_new_buffer(ctx_, 4096); });
    BufferHandle buffer(ctx_, raw_buffer);
    fz_output* raw_out = nullptr;
    mupdf_call(ctx_, [&]() noexcept { raw_out = fz_new_output_with_buffer(ctx_, buffer.get()); });
    OutputHandle out(ctx_, raw_out);
    pdf_write_options options = pdf_default_write_options;
    options.do_compress = compress ? 1 : 0;
    // Either password turns encryption on. With only an owner password the user password stays
    // empty, so the file opens without asking for one.
    if (!password.empty() || !owner.empty()) {
      options.do_encrypt = PDF_ENCRYPT_AES_256;
      options.permissions = -1;
      // Copying at most size - 1 bytes keeps the zero that ends the default array, so an overlong
      // password is cut but still terminated.
      std::strncpy(options.upwd_utf8, password.c_str(), sizeof options.upwd_utf8 - 1);
      const std::string owner_password = owner.empty() ? password + "-owner" : owner;
      std::strncpy(options.opwd_utf8, owner_password.c_str(), sizeof options.opwd_utf8 - 1);
    }
    mupdf_call(ctx_, [&]() noexcept {
      pdf_write_document(ctx_, doc_.get(), out.get(), &options);
      // Closing flushes the output; the buffer is complete only after this, so it must come before
      // the storage is read.
      fz_close_output(ctx_, out.get());
    });
    unsigned char* data = nullptr;
    const size_t size = fz_buffer_storage(ctx_, buffer.get(), &data);
    // The storage belongs to `buffer`, which is freed on return, hence the copy. The explicit size
    // matters because PDF data may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(data), size);
  }

 private:
  // Adds `items` as the children of `parent`, linked as the outline tree wants.
  void add_items(pdf_obj* parent, const std::vector<FixtureOutline>& items) {
    // Keeps a reference to each new item, at the same index as in `items`, until its siblings are
    // linked and its children added.
    std::vector<PdfObjHandle> made;
    for (const auto& item : items) {
      pdf_obj* dict = nullptr;
      mupdf_call(ctx_, [&]() noexcept {
        dict = pdf_add_new_dict(ctx_, doc_.get(), 6);
        pdf_dict_put_text_string(ctx_, dict, PDF_NAME(Title), item.title.c_str());
        pdf_dict_put(ctx_, dict, PDF_NAME(Parent), parent);
        // A negative page leaves out Dest altogether, giving an item without a target.
        if (item.page >= 0) {
          pdf_obj* dest = pdf_dict_put_array(ctx_, dict, PDF_NAME(Dest), 2);
          pdf_array_push(ctx_, dest, pdf_lookup_page_obj(ctx_, doc_.get(), item.page));
          pdf_array_push(ctx_, dest, PDF_NAME(Fit));
        }
      });
      made.emplace_back(ctx_, dict);
    }
    if (made.empty()) return;
    mupdf_call(ctx_, [&]() noexcept {
      // The first item gets no Prev and the last no Next, which is how a reader finds the ends of
      // the chain.
      for (size_t i = 0; i < made.size(); ++i) {
        if (i > 0) pdf_dict_put(ctx_, made[i].get(), PDF_NAME(Prev), made[i - 1].get());
        if (i + 1 < made.size()) pdf_dict_put(ctx_, made[i].get(), PDF_NAME(Next), made[i + 1].get());
      }
      pdf_dict_put(ctx_, parent, PDF_NAME(First), made.front().get());
      pdf_dict_put(ctx_, parent, PDF_NAME(Last), made.back().get());
      pdf_dict_put_int(ctx_, parent, PDF_NAME(Count), static_cast<int64_t>(made.size()));
    });
    for (size_t i = 0; i < items.size(); ++i) add_items(made[i].get(), items[i].children);
  }

  fz_context* ctx_;
  // Declared before resources_, so destruction in reverse order releases the dictionary before its
  // document.
  PdfWriterHandle doc_;
  PdfObjHandle resources_;
};

}  // namespace

std::string make_pdf(const PdfRecipe& recipe) {
  Writer writer;
  for (const auto& page : recipe.pages) writer.add_page(page);
  if (!recipe.title.empty()) writer.set_title(recipe.title);
  if (!recipe.outline.empty()) writer.set_outline(recipe.outline);
  return writer.write(recipe.user_password, recipe.owner_password, recipe.compress);
}

std::string raw_pdf(const std::vector<std::string>& objects, const std::string& trailer) {
  std::string out = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at the object's number. The header is 9
    // bytes, so object 1 starts at offset 9.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  // Entry 0 is the mandatory head of the free list, so three objects give a table of four entries.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    // Each entry must be exactly 20 bytes, including the space before the newline, because readers
    // find entries by multiplying.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailer + " >>\n";
  return out + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// /Length counts `content` alone, not the newline added before endstream.
std::string stream_object(const std::string& content, const std::string& dict) {
  return "<< /Length " + std::to_string(content.size()) + " " + dict + " >>\nstream\n" + content + "\nendstream";
}

namespace {

using Digest = std::array<unsigned char, 16>;

const unsigned char kPasswordPad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                        0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                        0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// The result is exactly 32 bytes: "secret" takes 26 bytes from the pad, an empty password takes
// all 32, and a longer one is cut.
std::string padded(const std::string& password) {
  std::string out = password.substr(0, 32);
  out.append(reinterpret_cast<const char*>(kPasswordPad), 32 - out.size());
  return out;
}

Digest md5(const std::string& data) {
  fz_md5 state;
  fz_md5_init(&state);
  fz_md5_update(&state, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  Digest digest;
  fz_md5_final(&state, digest.data());
  return digest;
}

// MD5 then 50 more rounds over the digest: the 128-bit key derivation of revision 4.
Digest md5_50(const std::string& data) {
  Digest digest = md5(data);
  for (int i = 0; i < 50; ++i) digest = md5(std::string(digest.begin(), digest.end()));
  return digest;
}

// RC4 with the key, then 19 more passes with the key XORed with the pass number.
std::string rc4_20(const Digest& key, std::string data) {
  for (int pass = 0; pass < 20; ++pass) {
    Digest round = key;
    // Pass 0 leaves the key unchanged, which makes it the plain first encryption.
    for (auto& byte : round) byte = static_cast<unsigned char>(byte ^ pass);
    fz_arc4 state;
    fz_arc4_init(&state, round.data(), round.size());
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    fz_arc4_encrypt(&state, bytes, bytes, data.size());
  }
  return data;
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  // The unsigned type keeps bytes above 127 from giving a negative index.
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out + ">";
}

}  // namespace

// Follows the standard security handler: the owner entry is the padded user password encrypted
// under the owner key, and the file key then depends on that entry, so the steps cannot be
// reordered.
std::string attachment_encrypted_pdf(const std::string& page_text, const std::string& password) {
  const std::string id(16, '\x5A');
  const int permissions = -4;
  const Digest owner_key = md5_50(padded(password + "-owner"));
  const std::string owner_entry = rc4_20(owner_key, padded(password));
  std::string key_input = padded(password) + owner_entry;
  // Appends the permissions low byte first: -4 gives FC FF FF FF. They must equal the /P value
  // written below, or a reader derives another key.
  for (int i = 0; i < 4; ++i) key_input += static_cast<char>((permissions >> (8 * i)) & 0xFF);
  key_input += id;
  const Digest file_key = md5_50(key_input);
  const Digest user_check = md5(std::string(reinterpret_cast<const char*>(kPasswordPad), 32) + id);
  // Only the first 16 bytes are checked against the password; the zeros fill the entry to its
  // required 32.
  const std::string user_entry = rc4_20(file_key, std::string(user_check.begin(), user_check.end())) + std::string(16, '\0');

  const std::string content = "BT /F1 12 Tf 72 700 Td " + pdf_string(page_text) + " Tj ET";
  // Object numbers are positions in this list, so inserting an entry shifts references such as
  // /Encrypt 8 0 R. /StmF and /StrF are Identity, leaving page text clear, while /EFF sends
  // embedded files through StdCF.
  return raw_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(notes.txt) 6 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
       " /Resources << /Font << /F1 5 0 R >> >> >>",
       stream_object(content),
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       "<< /Type /Filespec /F (notes.txt) /EF << /F 7 0 R >> >>",
       stream_object(std::string(32, '\x17'), "/Type /EmbeddedFile"),
       "<< /Filter /Standard /V 4 /R 4 /Length 128 /P " + std::to_string(permissions) +
           " /CF << /StdCF << /CFM /V2 /AuthEvent /EFOpen /Length 16 >> >>"
           " /StmF /Identity /StrF /Identity /EFF /StdCF /O " + hex(owner_entry) + " /U " + hex(user_entry) + " >>"},
      "/Encrypt 8 0 R /ID [" + hex(id) + " " + hex(id) + "]");
}

// A count of zero or less gives a recipe without pages. Callers can adjust the returned recipe
// before passing it to make_pdf.
PdfRecipe numbered_pages(int count) {
  PdfRecipe recipe;
  for (int i = 1; i <= count; ++i)
    recipe.pages.push_back({{"Page " + std::to_string(i), "alpha beta gamma " + std::to_string(i)}});
  return recipe;
}

}  // namespace pelio::pdf::testing
