// The engine's file dialog over the platform's open and save dialogs. The
// filters come from the language file (one message per dialog type: the
// description, a zero byte, the patterns); the engine applies its own
// extension rules and overwrite question, so the platform dialog is asked
// for neither.
#include "engine/windows/file_dialog.h"

#include <strings.h>

#include <cstring>
#include <algorithm>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/text_paths.h"
#include "engine/foundation/tool_sets.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/engine_dialogs.h"
#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "platform/win32/common_dialogs.h"

namespace {

constexpr int MSG_CUSTOM_FILTER = 1891;
constexpr size_t RESULT_CHARS = 512;
constexpr size_t RESULT_CHARS_MANY = 8188;
// The model-version types that a versioned save gives their own extension.
constexpr int TYPE_VERSION_16 = 27;
constexpr int TYPE_VERSION_40 = 29;

std::string& remembered_folder() {
  static std::string folder;
  return folder;
}

struct filter_entry {
  std::string description;
  std::string pattern;
  int type;  // -1 for the custom pattern
};

bool is_separator(char c) { return c == '/' || c == '\\' || c == ':'; }

// A "." among the last five characters (not inside a folder name), or the
// long hint after a final ".".
bool has_extension(const std::string& name, const std::string& hint) {
  const size_t n = name.size();
  for (size_t i = n > 5 ? n - 5 : 0; i < n; ++i) {
    if (name[i] != '.') continue;
    bool in_name = true;
    for (size_t k = i; k < n; ++k) in_name = in_name && !is_separator(name[k]);
    if (in_name) return true;
  }
  return hint.size() > 4 && n > hint.size() && name[n - hint.size() - 1] == '.' &&
         strcasecmp(name.c_str() + n - hint.size(), hint.c_str()) == 0;
}

// ".txt" from "*.txt;*.prn"; nothing from a pattern that is no extension
// ("*.*" would otherwise put ".*" on the name).
std::string first_pattern_extension(const std::string& patterns) {
  std::string first = patterns.substr(0, patterns.find(';'));
  if (!first.empty() && first[0] == '*') first.erase(0, 1);
  if (first.size() < 2 || first[0] != '.' || first.find_first_of("*?") != std::string::npos) return {};
  return first;
}

bool folder_exists(const std::string& folder) {
  if (folder.empty()) return false;
  if (plat_is_directory(canonical_path(folder.c_str()))) return true;
  if (folder.size() < 2) return false;
  return plat_is_directory(canonical_path(folder.substr(0, folder.size() - 1).c_str()));
}

std::string folder_of(const std::string& path) {
  char* folder = nullptr;
  path_split(nullptr, path.c_str(), &folder, nullptr, nullptr);
  return folder ? folder : "";
}

std::vector<filter_entry> build_filters(uint32_t types_low, uint32_t types_high, uint32_t default_low,
                                        uint32_t default_high, const char* custom_pattern, int* default_position) {
  std::vector<filter_entry> filters;
  *default_position = -1;
  for (int type = 0; type < FILE_DIALOG_TYPE_COUNT; ++type) {
    const bool low = type < 32;
    const uint32_t bit = low ? (1u << type) : (1u << (type - 32));
    if (!((low ? types_low : types_high) & bit)) continue;
    const int message = file_dialog_type_message(type);
    const char* description = message_text(message);
    const char* pattern = message_text_second(message);
    if (!*description || !*pattern) continue;  // a language file without this filter
    const bool is_default = low ? (default_low & bit) != 0 : (!default_low && (default_high & bit) != 0);
    if (is_default && *default_position < 0) *default_position = int(filters.size());
    filters.push_back({description, pattern, type});
  }
  if (custom_pattern && *custom_pattern) {
    if (*default_position < 0) *default_position = int(filters.size());
    filters.push_back({std::string(message_text(MSG_CUSTOM_FILTER)) + custom_pattern + ")", custom_pattern, -1});
  }
  return filters;
}

std::u16string filter_block(const std::vector<filter_entry>& filters) {
  std::u16string block;
  for (const filter_entry& f : filters) {
    block += plat_utf8_to_utf16(f.description);
    block += u'\0';
    block += plat_utf8_to_utf16(f.pattern);
    block += u'\0';
  }
  block += u'\0';
  return block;
}

// The raw block of a multiple selection: 8 zero bytes, then the UTF-16
// strings up to and with the empty one.
const char* multiple_selection_block(const std::u16string& buffer) {
  size_t end = 0;
  while (end < buffer.size() && buffer[end]) end += std::char_traits<char16_t>::length(buffer.data() + end) + 1;
  const size_t chars = std::min(end + 1, buffer.size());
  char* block = static_cast<char*>(scratch_alloc(8 + chars * sizeof(char16_t)));
  if (!block) return nullptr;
  std::memset(block, 0, 8);
  std::memcpy(block + 8, buffer.data(), chars * sizeof(char16_t));
  return block;
}

}  // namespace

int file_dialog_type_message(int type) {
  if (type < 0 || type >= FILE_DIALOG_TYPE_COUNT) return 0;
  if (type == 0) return 86;
  if (type == 30) return 2617;
  if (type == 37) return 117;
  return 87 + type;
}

int file_dialog_type_of_extension(const char* extension) {
  if (!extension || !*extension) return -1;
  for (int type = 0; type < FILE_DIALOG_TYPE_COUNT; ++type) {
    std::string first = first_pattern_extension(message_text_second(file_dialog_type_message(type)));
    if (first.size() > 1 && strcasecmp(first.c_str() + 1, extension) == 0) return type;
  }
  return -1;
}

const std::string& file_dialog_working_folder() { return remembered_folder(); }
void file_dialog_forget_working_folder() { remembered_folder().clear(); }

const char* file_dialog(const char* title, const char* initial_name, int mode, uint32_t types_low,
                        uint32_t types_high, uint32_t default_low, uint32_t default_high, const char* custom_pattern,
                        const char* extension_hint) {
  if (mode < FD_OPEN || mode > FD_OPEN_MANY) return nullptr;
  const bool save = mode >= FD_SAVE && mode <= FD_SAVE_CONFIRM_VERSION;
  int default_position;
  std::vector<filter_entry> filters =
      build_filters(types_low, types_high, default_low, default_high, custom_pattern, &default_position);
  const std::u16string filter = filter_block(filters);
  const DWORD start_index = filters.empty() ? 0 : DWORD(default_position < 0 ? 1 : default_position + 1);

  // The initial folder and name: an existing folder of the name, else the
  // working folder; an extension of the name becomes the hint.
  std::string hint = extension_hint ? extension_hint : "";
  std::string folder, name;
  if (initial_name && *initial_name) {
    char* split_folder = nullptr;
    char* split_name = nullptr;
    path_split(nullptr, initial_name, &split_folder, &split_name, nullptr);
    folder = split_folder ? split_folder : "";
    name = split_name ? split_name : "";
    if (!folder_exists(folder)) folder.clear();
    if (has_extension(name, "")) {
      const char* extension = file_extension(name.c_str());
      if (extension && *extension) hint = extension;
      name = add_standard_extension(name.c_str(), FT_NONE, 1);
    }
  }
  if (folder.empty()) folder = remembered_folder();
  const std::string previous_directory = current_directory();
  if (!folder.empty()) change_directory(folder.c_str());

  const std::u16string wide_title = title ? plat_utf8_to_utf16(title) : std::u16string();
  const std::u16string wide_folder = plat_utf8_to_utf16(folder);
  const size_t capacity = mode == FD_OPEN_MANY ? RESULT_CHARS_MANY : RESULT_CHARS;
  std::u16string buffer(capacity, u'\0');
  const char* result = nullptr;
  std::string chosen;
  for (;;) {
    std::fill(buffer.begin(), buffer.end(), u'\0');
    std::u16string wide_name = plat_utf8_to_utf16(name);
    std::copy_n(wide_name.begin(), std::min(wide_name.size(), capacity - 1), buffer.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = dialog_owner_window(nullptr);
    ofn.lpstrFilter = filters.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = start_index;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(capacity);
    ofn.lpstrInitialDir = folder.empty() ? nullptr : wide_folder.c_str();
    ofn.lpstrTitle = title ? wide_title.c_str() : nullptr;
    ofn.Flags = OFN_HIDEREADONLY | (mode == FD_OPEN_MANY ? OFN_EXPLORER | OFN_ALLOWMULTISELECT : 0);
    ++engine_modal_count;
    const BOOL picked = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    --engine_modal_count;
    if (!picked) break;

    const std::u16string first(buffer.c_str());
    if (mode == FD_OPEN_MANY && ofn.nFileOffset > first.size()) {
      // Several names after their folder.
      chosen = plat_utf16_to_utf8(first) + "/";
      result = multiple_selection_block(buffer);
      break;
    }
    chosen = plat_utf16_to_utf8(first);
    // A name without extension gets the chosen filter's (an existing file
    // chosen to open is taken as it is).
    const bool exists = vfile_exists(chosen.c_str(), 0) != VF_ABSENT;
    if ((save || !exists) && !has_extension(chosen, hint)) {
      std::string extension;
      if (ofn.nFilterIndex == 0)
        extension = !hint.empty() ? "." + hint
                    : filters.empty() || default_position < 0
                        ? std::string()
                        : first_pattern_extension(filters[size_t(default_position)].pattern);
      else if (ofn.nFilterIndex <= filters.size())
        extension = first_pattern_extension(filters[ofn.nFilterIndex - 1].pattern);
      chosen += extension;
    }
    if (mode == FD_SAVE_CONFIRM_VERSION && ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= filters.size()) {
      // Decided before the overwrite question, so the question names the
      // file that will be written.
      const int type = filters[ofn.nFilterIndex - 1].type;
      if (type == TYPE_VERSION_16) chosen = add_standard_extension(chosen.c_str(), FT_160, 1);
      if (type == TYPE_VERSION_40) chosen = add_standard_extension(chosen.c_str(), FT_400, 1);
    }
    if ((mode == FD_SAVE_CONFIRM || mode == FD_SAVE_CONFIRM_VERSION) && !confirm_overwrite(chosen.c_str())) {
      name = path_file_name(chosen.c_str());
      chosen.clear();
      continue;  // asked again, with the chosen name
    }
    char* full = nullptr;
    path_split(nullptr, chosen.c_str(), nullptr, nullptr, &full);
    if (full && *full) chosen = full;
    // A memory file of that name gives way to what is saved now; a file to
    // open is never dropped.
    if (save && vfile_exists(chosen.c_str(), 0) > VF_ON_DISK) prepare_file_for_write(chosen.c_str(), -2);
    result = scratch_strdup(mode == FD_OPEN_FOLDER ? folder_of(chosen).c_str() : chosen.c_str());
    break;
  }

  // The first chosen file's folder becomes the working folder; the current
  // directory goes back to the working folder (or to where it was).
  if (remembered_folder().empty() && !chosen.empty()) remembered_folder() = folder_of(chosen);
  change_directory(remembered_folder().empty() ? previous_directory.c_str() : remembered_folder().c_str());
  return result;
}

const char* file_dialog_for_file_type(const char* title, const char* proposed, int file_type) {
  const int type = file_dialog_type_of_extension(extension_of_type(file_type));
  const uint32_t all_files = 1u;
  const uint32_t own = type >= 0 && type < 32 ? 1u << type : 0;
  const uint32_t own_high = type >= 32 ? 1u << (type - 32) : 0;
  return file_dialog(title, proposed, FD_OPEN, all_files | own, own_high, own, own_high, nullptr, nullptr);
}

const char* save_dialog_for_file_type(const char* title, const char* proposed, int file_type) {
  return file_dialog(title, proposed, FD_SAVE_CONFIRM, 0, 0, 0, 0, nullptr, extension_of_type(file_type));
}
