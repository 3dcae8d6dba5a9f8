#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "pdf/pdf_document.hpp"

namespace pelio::pdf {

// The open PDFs of the run, by document id. Thread-safe. Work in progress
// holds its own reference, so closing never pulls a document from under it.
class PdfDocumentRegistry {
 public:
  std::string add(std::shared_ptr<PdfDocument> doc);
  // Throws shell::CommandError "Unknown PDF document: <id>".
  std::shared_ptr<PdfDocument> get(const std::string& id) const;
  std::shared_ptr<PdfDocument> find(const std::string& id) const;  // nullptr when absent
  // Forgets the document and marks it closed; false when it was not open.
  bool close(const std::string& id);
  size_t count() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<PdfDocument>> docs_;
  unsigned long long next_id_ = 1;
};

}  // namespace pelio::pdf
