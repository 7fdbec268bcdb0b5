// GetOpenFileNameW and GetSaveFileNameW. The responder's `pick_path` answers
// stand for what the user typed or clicked; each is checked as the dialog
// would check it (a file or folder that must exist, the overwrite
// question), and a rejected one is followed by the rule's next pick. The
// layer's current folder is never changed (OFN_NOCHANGEDIR or not), and
// paths come back in native form. A pick whose `index` is set also chooses
// that filter (1-based), as the user's choice in the type list. On a
// display, a dialog no rule answered is a window the user works in
// (file_dialog_window.h); what it takes is checked the same way.
#include <cstddef>
#include <cstring>

#include "platform/msgbox/file_dialog_window.h"
#include "platform/window/presenter.h"

#include "platform/files/paths.h"
#include "platform/msgbox/common_dialog_support.h"
#include "platform/msgbox/message_box_window.h"
#include "platform/text/unicode.h"

namespace {

enum class outcome { chosen, rejected, failed };

struct file_dialog {
  OPENFILENAMEW* ofn;
  bool save;
  std::u16string caption;
};

// Double-NUL filter pairs as one line: "Text (*.txt)|*.txt|All|*.*".
std::u16string filter_text(LPCWSTR filter) {
  std::u16string out;
  if (!filter) return out;
  for (const char16_t* p = filter; *p; p += plat_wcslen(p) + 1) {
    if (!out.empty()) out += u'|';
    out += p;
  }
  return out;
}

// "*.CSV", ".csv" and "csv" all give "CSV"/"csv".
std::string default_extension(LPCWSTR def_ext) {
  if (!def_ext || !*def_ext) return {};
  std::string ext = plat_utf16_to_utf8(plat_wview(def_ext));
  size_t dot = ext.rfind('.');
  if (dot != std::string::npos) ext.erase(0, dot + 1);
  if (ext.find_first_of("*?") != std::string::npos) return {};
  return ext;
}

bool is_relative(const std::string& p) {
  if (p.empty()) return true;
  if (p[0] == '/' || p[0] == '\\') return false;
  return !(p.size() >= 2 && p[1] == ':');
}

std::string resolve(const file_dialog& d, const std::string& picked) {
  std::string p = picked;
  if (is_relative(p) && d.ofn->lpstrInitialDir && *d.ofn->lpstrInitialDir)
    p = plat_utf16_to_utf8(plat_wview(d.ofn->lpstrInitialDir)) + "/" + p;
  return plat_full_path(p);
}

std::string name_of(const std::string& native) {
  size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

std::string folder_of(const std::string& native) {
  size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

void tell(const file_dialog& d, const std::string& text) {
  plat_message_box(d.ofn->hwndOwner, plat_utf8_to_utf16(text), d.caption, MB_OK | MB_ICONEXCLAMATION,
                   PLAT_UI_MESSAGE_BOX);
}

// The checks of OFN_FILEMUSTEXIST and OFN_PATHMUSTEXIST, with their message.
bool acceptable(const file_dialog& d, const std::string& path) {
  const DWORD flags = d.ofn->Flags;
  if ((flags & OFN_FILEMUSTEXIST) && (!plat_file_exists(path) || plat_is_directory(path))) {
    tell(d, path + "\nFile not found.\nCheck the file name and try again.");
    return false;
  }
  if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !plat_is_directory(folder_of(path))) {
    tell(d, path + "\nPath does not exist.\nCheck the path and try again.");
    return false;
  }
  return true;
}

bool overwrite_agreed(const file_dialog& d, const std::string& path) {
  if (!d.save || !(d.ofn->Flags & OFN_OVERWRITEPROMPT) || !plat_file_exists(path)) return true;
  std::u16string question = plat_utf8_to_utf16(name_of(path) + " already exists.\nDo you want to replace it?");
  // "No" is the default: an unanswered question never replaces a file.
  return plat_message_box(d.ofn->hwndOwner, question, d.caption, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
                          PLAT_UI_OVERWRITE) == IDYES;
}

// Copies `result` (with its terminating NULs) into lpstrFile, or reports the
// size it needs.
bool store(const file_dialog& d, const std::u16string& result) {
  OPENFILENAMEW* ofn = d.ofn;
  if (result.size() > ofn->nMaxFile) {
    DWORD needed = DWORD(result.size());
    ofn->lpstrFile[0] = char16_t(needed & 0xFFFF);
    if (ofn->nMaxFile >= 2) ofn->lpstrFile[1] = char16_t(needed >> 16);
    plat_common_dialog_set_error(FNERR_BUFFERTOOSMALL);
    return false;
  }
  std::memcpy(ofn->lpstrFile, result.data(), result.size() * sizeof(char16_t));
  return true;
}

void store_title(const file_dialog& d, const std::u16string& name) {
  OPENFILENAMEW* ofn = d.ofn;
  if (!ofn->lpstrFileTitle || ofn->nMaxFileTitle == 0) return;
  size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
  std::memcpy(ofn->lpstrFileTitle, name.data(), n * sizeof(char16_t));
  ofn->lpstrFileTitle[n] = 0;
}

outcome pick_one(const file_dialog& d, const std::string& picked) {
  std::string path = resolve(d, picked);
  std::string name = name_of(path);
  if (path.empty() || name.empty() || plat_is_directory(path)) {
    tell(d, picked + "\nThe file name is not valid.");
    return outcome::rejected;
  }
  std::string ext = default_extension(d.ofn->lpstrDefExt);
  if (!ext.empty() && name.find('.') == std::string::npos) {
    // Resolved again: the name with its extension may exist in another case.
    path = plat_full_path(path + "." + ext);
    name = name_of(path);
  }
  if (!acceptable(d, path) || !overwrite_agreed(d, path)) return outcome::rejected;
  std::u16string wide = plat_utf8_to_utf16(path);
  std::u16string result = wide + u'\0';
  if (!store(d, result)) return outcome::failed;
  std::u16string wide_name = plat_utf8_to_utf16(name);
  const size_t offset = wide.size() - wide_name.size();
  d.ofn->nFileOffset = WORD(offset);
  size_t dot = wide_name.rfind(u'.');
  if (dot == std::u16string::npos)
    d.ofn->nFileExtension = WORD(wide.size());  // the terminating NUL
  else if (dot + 1 == wide_name.size())
    d.ofn->nFileExtension = 0;
  else
    d.ofn->nFileExtension = WORD(offset + dot + 1);
  store_title(d, wide_name);
  return outcome::chosen;
}

// Several names in one folder: "folder\0a\0b\0\0" (Explorer style) or
// "folder a b\0" (old style).
outcome pick_many(const file_dialog& d, const std::vector<std::string>& parts) {
  std::string folder = resolve(d, parts[0]);
  if (folder.empty() || !plat_is_directory(folder)) {
    tell(d, parts[0] + "\nPath does not exist.\nCheck the path and try again.");
    return outcome::rejected;
  }
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string path = folder == "/" ? "/" + parts[i] : folder + "/" + parts[i];
    if (!acceptable(d, path)) return outcome::rejected;
  }
  const bool explorer = d.ofn->Flags & OFN_EXPLORER;
  std::u16string result = plat_utf8_to_utf16(folder);
  for (size_t i = 1; i < parts.size(); ++i) {
    result += explorer ? u'\0' : u' ';
    result += plat_utf8_to_utf16(parts[i]);
  }
  result += u'\0';
  if (explorer) result += u'\0';
  if (!store(d, result)) return outcome::failed;
  d.ofn->nFileOffset = WORD(plat_utf8_to_utf16(folder).size() + 1);
  d.ofn->nFileExtension = 0;
  store_title(d, plat_utf8_to_utf16(parts[1]));
  return outcome::chosen;
}

outcome pick(const file_dialog& d, const std::u16string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t nul = text.find(u'\0', start);
    std::u16string part = text.substr(start, nul == std::u16string::npos ? std::u16string::npos : nul - start);
    if (!part.empty()) parts.push_back(plat_utf16_to_utf8(part));
    if (nul == std::u16string::npos) break;
    start = nul + 1;
  }
  if (parts.empty()) return outcome::rejected;
  if (parts.size() == 1) return pick_one(d, parts[0]);
  if (!(d.ofn->Flags & OFN_ALLOWMULTISELECT)) return outcome::rejected;
  if (parts.size() == 2) return pick_one(d, parts[0] + "/" + parts[1]);
  return pick_many(d, parts);
}

// The caller's filter pairs.
std::vector<std::pair<std::u16string, std::u16string>> filter_pairs(LPCWSTR filter) {
  std::vector<std::pair<std::u16string, std::u16string>> out;
  if (!filter) return out;
  for (const char16_t* p = filter; *p;) {
    std::u16string name(p);
    p += name.size() + 1;
    if (!*p) break;
    std::u16string patterns(p);
    p += patterns.size() + 1;
    out.emplace_back(std::move(name), std::move(patterns));
  }
  return out;
}

// The dialog as a window; chosen or not.
bool run_window(const file_dialog& d, bool* failed) {
  OPENFILENAMEW* ofn = d.ofn;
  plat_file_dialog_setup setup;
  setup.owner = ofn->hwndOwner;
  setup.caption = d.caption;
  setup.save = d.save;
  setup.filters = filter_pairs(ofn->lpstrFilter);
  setup.filter_index = ofn->nFilterIndex ? int(ofn->nFilterIndex) : 1;
  // The name the caller put in the buffer, and its folder.
  std::string given = ofn->lpstrFile[0] ? plat_utf16_to_utf8(plat_wview(ofn->lpstrFile)) : std::string();
  std::string native = given.empty() ? given : plat_full_path(given);
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) setup.folder = plat_utf16_to_utf8(plat_wview(ofn->lpstrInitialDir));
  else if (!native.empty() && given.find_first_of("/\\") != std::string::npos) setup.folder = folder_of(native);
  if (!given.empty()) setup.name = plat_utf8_to_utf16(name_of(native.empty() ? given : native));
  setup.accept = [&](const std::u16string& path, int filter_index) {
    ofn->nFilterIndex = DWORD(filter_index);
    switch (pick_one(d, plat_utf16_to_utf8(path))) {
      case outcome::chosen: return 1;
      case outcome::failed: *failed = true; return -1;
      case outcome::rejected: return 0;
    }
    return 0;
  };
  return plat_file_dialog_window(setup) == IDOK;
}

// The sizes callers use: today's record, and the one before pvReserved.
bool size_ok(DWORD size) { return size == sizeof(OPENFILENAMEW) || size == offsetof(OPENFILENAMEW, pvReserved); }

BOOL run(OPENFILENAMEW* ofn, bool save) {
  plat_common_dialog_set_error(0);
  if (!ofn || !size_ok(ofn->lStructSize)) {
    plat_common_dialog_set_error(CDERR_STRUCTSIZE);
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    plat_common_dialog_set_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  file_dialog d{ofn, save, ofn->lpstrTitle ? std::u16string(plat_wview(ofn->lpstrTitle))
                                           : std::u16string(save ? u"Save As" : u"Open")};
  plat_common_dialog_record record(save ? PLAT_UI_FILE_SAVE : PLAT_UI_FILE_OPEN, ofn->hwndOwner, d.caption,
                                   filter_text(ofn->lpstrFilter));
  record.run_calls();
  bool picked = false;
  for (const plat_ui_action& a : record.actions()) {
    if (a.type != plat_ui_action::pick_path) continue;
    picked = true;
    if (a.index >= 1) ofn->nFilterIndex = DWORD(a.index);
    switch (pick(d, a.text)) {
      case outcome::chosen:
        record.finish(TRUE, true);
        return TRUE;
      case outcome::failed:
        record.finish(FALSE, true);
        return FALSE;
      case outcome::rejected:
        break;
    }
  }
  if (!picked && plat_get_presenter()) {
    bool failed = false;
    const bool chosen = run_window(d, &failed);
    record.finish(chosen ? TRUE : FALSE, chosen || failed);
    return chosen ? TRUE : FALSE;
  }
  record.finish(FALSE, picked);
  return FALSE;
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return run(ofn, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return run(ofn, true); }
