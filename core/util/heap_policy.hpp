#pragma once

namespace pelio::util {

// Keeps freed heap memory for reuse instead of returning it to the kernel
// after every large free. The reader builds and frees megabytes at a time
// (MuPDF's per-page objects, reply texts of a few MB); with glibc's defaults
// each of those lands in fresh pages that are faulted in one by one, which
// costs more than the work itself. Blocks up to 16 MB come from the heap and
// up to 32 MB of freed memory stays with it. Process-wide; idempotent.
void keep_freed_heap_memory();

}  // namespace pelio::util
