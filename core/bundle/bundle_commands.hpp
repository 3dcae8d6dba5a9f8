#pragma once
#include "shell/command_registry.hpp"
#include "shell/core_context.hpp"

namespace pelio::bundle {

// bundle_export {blobId, fileType, fileName, title, highlights, bookmarks,
// hlLabels, hlStyle, nlp, chapterTexts, subjects, contentHash, totalPages,
// lastPage} builds the open book's .pel bundle into the downloads folder and
// answers {name, size}, reporting "bundle-progress" {percent} events while
// it compresses. bundle_open {blobId} takes a bundle apart: the inner book
// becomes a new blob, answered as {blobId, size, name, fileType} with the
// checked {sandbox} and the number of records left out, {skipped}.
void register_bundle_commands(shell::CommandRegistry& registry, shell::CoreContext& context);

}  // namespace pelio::bundle
