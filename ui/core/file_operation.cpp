/*
 * Carries out file and folder operations that arrive as a number and two paths, next to small
 * text, number and font helpers that stand alone. An operation first passes a permission check: a
 * target in the program's own folders is refused, one in the project's folders goes through, and
 * the rest depend on the user's answer. Only then does a second switch do the work. A whole-file
 * read passes unasked and hands its caller a heap block.
 */
#include "ui/core/file_operation.h"

#include <algorithm>
#include <string>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/general_container.h"
#include "platform/files/folder_trust.h"
#include "platform/files/named_file.h"
#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/files.h"
#include "platform/win32/message_box.h"
#include "platform/win32/messages.h"
#include "platform/win32/shell.h"
#include "platform/win32/thread.h"
#include "ui/core/command_proc.h"
#include "ui/core/host_requests.h"
#include "ui/core/package_entry.h"
#include "ui/core/package_files.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/shell_file_ops.h"

namespace {

// A null pointer becomes a shared empty string; otherwise the result refers to the caller's own
// object, not a copy.
const CString& path_of(void* p) {
  static const CString none;
  return p ? *static_cast<const CString*>(p) : none;
}

// Fills the record only on success. Overwriting pName with the block leaves the name intact,
// because FileOperation takes that string from pData. In open mode 1 the bytes come from the
// package, where an empty entry answers 0; an empty file on disk still answers 1.
int read_whole(const CString& name, GENERALCONTAINER* r) {
  if (DelvoOpenMode() == 1) {
    std::string bytes;
    if (ReadPackageEntry(name, bytes) != package_entry_read::read || bytes.empty()) return 0;
    void* block = std::malloc(bytes.size());
    if (!block) return 0;
    std::memcpy(block, bytes.data(), bytes.size());
    r->nCode = intptr_t(bytes.size());
    r->pName = block;
    return 1;
  }
  CString path;
  if (!FindProjectFile(name, path)) return 0;
  // Any kind of file the project names: the largest of the caps.
  std::string bytes, refusal;
  switch (plat_read_named_file(path.ToUtf8(), bytes, PLAT_PICTURE_FILE_CAP, &refusal)) {
    case named_read::read: break;
    case named_read::missing: return 0;
    case named_read::refused:
      MessageBoxW(DelvoHostWindow(), CString::FromUtf8(refusal).GetString(), u"Delvo", MB_OK | MB_ICONSTOP);
      return 0;
  }
  // malloc(0) may return null, which the next line would take for a failure, so an empty file gets
  // a block of one byte and a count of 0.
  void* block = std::malloc(bytes.empty() ? 1 : bytes.size());
  if (!block) return 0;
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  r->nCode = intptr_t(bytes.size());
  r->pName = block;
  return 1;
}

// Whether the operation may change `path`: inside the project's folders it
// may; anything else is asked in the host's window, and nobody there to
// answer is No. Scripts, plug-ins and the property editor alike come here,
// and are asked once.
bool change_allowed(const CString& path, const char16_t* action) {
  const std::string target = plat_real_path_to_be(path.ToUtf8());
  if (!target.empty()) {
    // The project's own folder is the one pinned when it was opened, not
    // what its path leads to now.
    const std::vector<std::string> own = plat_project_change_folders();
    // The program's own folders are not asked about: a library put there
    // would load as the system's own.
    if (plat_installation_write(target, plat_installation_folders(), own)) {
      CString refusal;
      refusal.Format(u"This project may not %s \"%s\": it lies in the program's own folders.", action,
                     path.GetString());
      MessageBoxW(DelvoHostWindow(), refusal.GetString(), u"Security Warning", MB_OK | MB_ICONSTOP);
      return false;
    }
    for (const std::string& folder : own)
      if (plat_path_inside(target, folder)) return true;
  }
  CString question;
  question.Format(u"This project wants to %s \"%s\", outside the project's folders.\n\nAllow it?", action,
                  path.GetString());
  // No is the default button, and an answer other than IDYES counts as a refusal.
  return MessageBoxW(DelvoHostWindow(), question.GetString(), u"Security Warning",
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// The paths an operation changes, with what it does to each: copies change
// only their target, moves and renames both paths.
bool changes_allowed(int sub, const CString& first, const CString& second) {
  switch (sub) {
    case 1: return change_allowed(second, u"copy a file to");
    case 2: return change_allowed(first, u"delete");
    case 3: return change_allowed(first, u"delete the folder tree");
    case 8: return change_allowed(first, u"create the folder");
    // Both paths must pass; a refusal of the first ends the check, so the second is not asked
    // about.
    case 9: return change_allowed(first, u"move") && change_allowed(second, u"move a folder to");
    case 10: return change_allowed(first, u"rename") && change_allowed(second, u"rename a file to");
    case 11: return change_allowed(first, u"remove the folder");
    case 13: return change_allowed(second, u"copy a folder tree to");
    // Sub-code 14 and unknown numbers land here because they change nothing. A new sub-code that
    // changes files needs a case here as well as in FileOperation, or it would run unasked.
    default: return true;
  }
}

}  // namespace

int FileOperation(int sub, GENERALCONTAINER* r) {
  if (!r) return 0;
  const CString& first = path_of(r->pData);
  if (!changes_allowed(sub, first, path_of(r->pName))) return 0;
  switch (sub) {
    case 1: return ShellCopyFiles(first, path_of(r->pName), 1);
    case 2: return ShellDeleteFiles(first, 1);
    case 3: return ShellDeleteFolder(first, 1);
    case 8: return CreateDirectoryW(first, nullptr);
    case 9: return ShellMoveFolder(first, path_of(r->pName), 1);
    case 10: return ShellRenameFiles(first, path_of(r->pName), 1);
    case 11: return RemoveDirectoryW(first);
    case 13: return ShellCopy(first, path_of(r->pName), 1);
    case 14: return read_whole(first, r);
    default: return 0;
  }
}

// Pairs with the malloc in read_whole; a null buffer is a no-op.
void FreeFileOperationBuffer(void* buffer) { std::free(buffer); }

// Searches a lowercase shadow of the text and makes each edit in both strings, so that an index
// found in one fits the other.
void ReplaceNoCaseScan(CString& out, const CString& text, const CString& search, const CString& replacement) {
  out = text;
  if (search.IsEmpty()) return;
  CString lower = text;
  lower.MakeLower();
  CString what = search;
  what.MakeLower();
  CString lower_replacement = replacement;
  lower_replacement.MakeLower();
  int at = 0;
  while ((at = lower.Find(what, at)) >= 0) {
    lower.Delete(at, what.GetLength());
    lower.Insert(at, lower_replacement);
    out.Delete(at, what.GetLength());
    out.Insert(at, replacement);
    // Stepping over the inserted text keeps a replacement that contains the search text from being
    // matched again: "a" to "aa" in "Aa" gives "aaaa" and ends.
    at += replacement.GetLength();
  }
}

int FindNoCase(const CString* text, const CString& search) {
  if (!text) return -1;
  CString a = *text, b = search;
  a.MakeLower();
  b.MakeLower();
  return a.Find(b);
}

// Quotes are paired from the end, and the quote test comes first, so a quote passed as c is never
// found. In a,"b,c" the comma at 4 is skipped and the one at 1 returned.
int ReverseFindCharOutsideQuotes(CString text, char16_t c) {
  bool inside = false;
  for (int i = text.GetLength() - 1; i >= 0; --i) {
    const char16_t ch = text[i];
    if (ch == u'"')
      inside = !inside;
    else if (ch == c && !inside)
      return i;
  }
  return -1;
}

LRESULT SendListItemData(HWND window, int index, LPARAM value) {
  return SendMessageW(window, LB_SETITEMDATA, WPARAM(index), value);
}

float AbsFloat(float value) { return std::fabs(value); }

float RandomBetween(float a, float b) {
  // The draw runs from 0 to 32767, so the fraction spans 0 to 1 with both ends reachable: for 6
  // and 2, a draw of 32767 gives 2 + 1 * 4 = 6.
  const float low = a < b ? a : b;
  return low + float(std::rand() % 32768) / 32767.0f * std::fabs(b - a);
}

// Passes repeat until one makes no exchange. The comparison is strict because exchanging equal
// values would keep the loop going forever. 3, 1, 2 is sorted by the first pass, and the second
// ends the loop.
void SortFloats(float* values, int count) {
  if (!values) return;
  for (bool exchanged = true; exchanged;) {
    exchanged = false;
    for (int i = 0; i + 1 < count; ++i) {
      if (values[i] > values[i + 1]) {
        std::swap(values[i], values[i + 1]);
        exchanged = true;
      }
    }
  }
}

int CopyStringArray(const CStringArray& source, CStringArray& target) {
  target.RemoveAll();
  target.SetSize(source.GetSize());
  for (INT_PTR i = 0; i < source.GetSize(); ++i) target[i] = source[i];
  return int(source.GetSize());
}

int ConvertFontRecord(const LOGFONTA* narrow, LOGFONTW* wide) {
  if (!narrow || !wide) return 0;
  wide->lfHeight = narrow->lfHeight;
  wide->lfWidth = narrow->lfWidth;
  wide->lfEscapement = narrow->lfEscapement;
  wide->lfOrientation = narrow->lfOrientation;
  wide->lfWeight = narrow->lfWeight;
  wide->lfItalic = narrow->lfItalic;
  wide->lfUnderline = narrow->lfUnderline;
  wide->lfStrikeOut = narrow->lfStrikeOut;
  wide->lfCharSet = narrow->lfCharSet;
  wide->lfOutPrecision = narrow->lfOutPrecision;
  wide->lfClipPrecision = narrow->lfClipPrecision;
  wide->lfQuality = narrow->lfQuality;
  wide->lfPitchAndFamily = narrow->lfPitchAndFamily;
  // A face name that fills its field has no zero byte: it ends there.
  const std::u16string face =
      plat_utf8_to_utf16(std::string_view(narrow->lfFaceName, strnlen(narrow->lfFaceName, LF_FACESIZE)));
  // One place stays free for the terminating zero, so at most LF_FACESIZE - 1 UTF-16 units are
  // kept.
  const size_t n = std::min(face.size(), size_t(LF_FACESIZE - 1));
  std::copy(face.begin(), face.begin() + long(n), wide->lfFaceName);
  wide->lfFaceName[n] = 0;
  return 1;
}

int CommandProcForwarder(void*, int code, intptr_t sub_code, void* data) { return DelvoCommandProc(code, sub_code, data); }
