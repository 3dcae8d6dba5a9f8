#pragma once
#include "shell/command_registry.hpp"

namespace pelio::library {

using shell::Json;

// A record as the library view lists it: without its cover pictures (the
// view loads those by URL), with `hasCover` / `hasCustomCover` telling
// whether the record holds an image data URL there, and `coverVersion`, a
// short fingerprint of the pictures that changes whenever they do, and
// `autoTheme`, the section it falls in when it has no folder.
Json listing_entry(Json record);

// Records as listing entries in one table: {"columns": [field names],
// "rows": [[values in column order], ...]}. Field names are written once
// instead of once per record, which keeps a listing of thousands of books
// small. An empty list gives no columns and no rows.
Json listing_table(Json records);

// True for text that starts like a base64 image data URL of a type the
// view shows (JPEG, PNG, GIF, WebP); the bytes are checked when served.
bool looks_like_image_data_url(const Json& value);

}  // namespace pelio::library
