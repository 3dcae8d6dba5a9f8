/*
 * Shows the native file chooser and turns the user's choice into JSON. The options set the mode
 * and filters, the dialog blocks until it is answered, and each chosen path is granted before the
 * result goes back to the caller. Extensions become glob patterns that match in either letter
 * case.
 */
#include "file_dialog.hpp"

#include <cctype>

#include "gobject_ptr.hpp"

namespace pelio::host {
namespace {

// GTK 3 patterns are case-sensitive: "pdf" becomes "*.[pP][dD][fF]".
std::string case_insensitive_pattern(const std::string& extension) {
  // Digits and other plain characters pass through, so "fb2" becomes "*.[fF][bB]2". Glob
  // characters are put in brackets to match themselves.
  std::string pattern = "*.";
  // Unsigned, because std::isalpha is undefined for negative values, which bytes above 127 may
  // have as plain char.
  for (const unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

void add_filters(GtkFileChooser* chooser, const shell::Json& filters) {
  if (!filters.is_array()) return;
  for (const auto& filter : filters) {
    if (!filter.is_object()) continue;
    GtkFileFilter* file_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(file_filter, filter.value("name", std::string("Files")).c_str());
    for (const auto& extension : filter.value("extensions", shell::Json::array())) {
      if (!extension.is_string()) continue;
      std::string ext = extension.get<std::string>();
      // Accepts ".epub" as well as "epub"; just one leading dot is dropped.
      if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
      // A lone "*" means any file. Sent through the helper it would become "*.[*]" and match only
      // names that end in ".*".
      gtk_file_filter_add_pattern(file_filter, ext == "*" ? "*" : case_insensitive_pattern(ext).c_str());
    }
    gtk_file_chooser_add_filter(chooser, file_filter);  // takes the floating reference
  }
}

}  // namespace

shell::Json run_open_dialog(GtkWindow* parent, const shell::Json& options, shell::GrantedPaths& granted) {
  const bool directory = options.value("directory", false);
  const bool multiple = options.value("multiple", false);
  GObjectPtr<GtkFileChooserNative> dialog(gtk_file_chooser_native_new(
      nullptr, parent, directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr));
  auto* chooser = GTK_FILE_CHOOSER(dialog.get());
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  add_filters(chooser, options.value("filters", shell::Json::array()));

  // Any answer but accept returns JSON null, with nothing granted.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) != GTK_RESPONSE_ACCEPT) return nullptr;

  shell::Json paths = shell::Json::array();
  GSList* files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = files; item; item = item->next) {
    // The caller owns both the list and its strings: take_string frees each string here, and
    // g_slist_free below frees just the nodes.
    std::string path = take_string(static_cast<gchar*>(item->data));
    granted.grant(path);
    paths.push_back(std::move(path));
  }
  g_slist_free(files);
  // The shape follows the option, not the number chosen: one file gives ["/a.pdf"] with multiple
  // set and "/a.pdf" without it.
  if (multiple) return paths;
  return paths.empty() ? shell::Json(nullptr) : paths.front();
}

}  // namespace pelio::host
