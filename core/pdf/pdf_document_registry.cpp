/*
 * Maps generated ids to shared documents under one mutex; add hands out the id that find, get and
 * close take, and the counter only goes up, so a closed id is not reused.
 */
#include "pdf/pdf_document_registry.hpp"

#include "shell/command_registry.hpp"

namespace pelio::pdf {

std::string PdfDocumentRegistry::add(std::shared_ptr<PdfDocument> doc) {
  std::lock_guard lock(mutex_);
  std::string id = "pdf" + std::to_string(next_id_++);
  docs_.emplace(id, std::move(doc));
  return id;
}

std::shared_ptr<PdfDocument> PdfDocumentRegistry::find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  const auto it = docs_.find(id);
  return it == docs_.end() ? nullptr : it->second;
}

std::shared_ptr<PdfDocument> PdfDocumentRegistry::get(const std::string& id) const {
  auto doc = find(id);
  if (!doc) throw shell::CommandError("Unknown PDF document: " + id);
  return doc;
}

bool PdfDocumentRegistry::close(const std::string& id) {
  std::shared_ptr<PdfDocument> doc;
  {
    std::lock_guard lock(mutex_);
    const auto it = docs_.find(id);
    if (it == docs_.end()) return false;
    // Moved out of the map so that marking it closed, and perhaps destroying it, happens after the
    // lock is released.
    doc = std::move(it->second);
    docs_.erase(it);
  }
  doc->mark_closed();
  return true;
}

size_t PdfDocumentRegistry::count() const {
  std::lock_guard lock(mutex_);
  return docs_.size();
}

}  // namespace pelio::pdf
