// Messages to dialog items with UTF-8 texts and UTF-8 byte offsets, and the
// engine's task-modal message box.
#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/utf8_convert.h"
#include "engine/windows/utf8_layer.h"
#include "platform/text/unicode.h"
#include "platform/win32/message_box.h"

namespace {

// A combo box item whose lParam is not text (item data of an owner-drawn
// list), added without conversion.
constexpr UINT MSG_ADD_DATA_ITEM = 1283;
// EM_SETSEL from 0 to this or beyond selects everything.
constexpr LPARAM SELECT_ALL_END = 0x7FFF;

std::u16string item_text(HWND item) {
  int length = GetWindowTextLengthW(item);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  int got = GetWindowTextW(item, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

// The length message that goes with a text-fetching message.
UINT length_message(UINT message) {
  switch (message) {
    case WM_GETTEXT: return WM_GETTEXTLENGTH;
    case CB_GETLBTEXT: return CB_GETLBTEXTLEN;
    default: return LB_GETTEXTLEN;
  }
}

LRESULT get_text(HWND item, UINT message, WPARAM wparam, LPARAM lparam) {
  bool whole_window = message == WM_GETTEXT;
  LRESULT length = SendMessageW(item, length_message(message), whole_window ? 0 : wparam, 0);
  if (length <= 0) {
    if (length == 0 && lparam) *reinterpret_cast<char*>(lparam) = 0;
    return length;
  }
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  LRESULT got = SendMessageW(item, message, whole_window ? static_cast<WPARAM>(length + 1) : wparam,
                             reinterpret_cast<LPARAM>(text.data()));
  if (got <= 0) return got;
  if (got > length) got = length;
  // The caller's buffer holds 3 x length + 3 bytes.
  return wide_to_utf8_buffer(std::u16string_view(text.data(), static_cast<size_t>(got)),
                             reinterpret_cast<char*>(lparam), static_cast<int>(3 * length + 3));
}

LRESULT get_selection(HWND item, WPARAM wparam, LPARAM lparam) {
  DWORD start = 0, end = 0;
  SendMessageW(item, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  std::u16string text = item_text(item);
  DWORD start_bytes = static_cast<DWORD>(wide_offset_to_utf8(text, static_cast<int>(start)));
  DWORD end_bytes = static_cast<DWORD>(wide_offset_to_utf8(text, static_cast<int>(end)));
  if (wparam) *reinterpret_cast<DWORD*>(wparam) = start_bytes;
  if (lparam) *reinterpret_cast<DWORD*>(lparam) = end_bytes;
  return static_cast<LRESULT>((end_bytes << 16) | (start_bytes & 0xFFFF));
}

LRESULT set_selection(HWND item, WPARAM wparam, LPARAM lparam) {
  auto start = static_cast<intptr_t>(static_cast<int32_t>(wparam));
  auto end = static_cast<intptr_t>(static_cast<int32_t>(lparam));
  if (start == 0 && end >= SELECT_ALL_END) return SendMessageW(item, EM_SETSEL, wparam, lparam);
  std::string text = plat_utf16_to_utf8(item_text(item));
  // The lower offset rounds down and the higher one up, so that a selection
  // that touches a character takes all of it.
  auto map = [&](intptr_t offset, bool round_up) -> intptr_t {
    if (offset < 0) return offset;
    return utf8_offset_to_wide(text, static_cast<int>(offset), round_up);
  };
  bool start_low = start >= 0 && (end < 0 || start <= end);
  intptr_t wide_start = map(start, !start_low);
  intptr_t wide_end = map(end, start_low);
  return SendMessageW(item, EM_SETSEL, static_cast<WPARAM>(wide_start), static_cast<LPARAM>(wide_end));
}

}  // namespace

LRESULT utf8_send_dlg_item_message(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return SendDlgItemMessageW(dialog, id, message, wparam, lparam);
  switch (message) {
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRINGEXACT: {
      const char* text = reinterpret_cast<const char*>(lparam);
      return SendMessageW(item, message, wparam,
                          reinterpret_cast<LPARAM>(text ? scratch_utf8_to_wide(text) : nullptr));
    }
    case WM_GETTEXTLENGTH:
    case CB_GETLBTEXTLEN:
    case LB_GETTEXTLEN: {
      LRESULT length = SendMessageW(item, message, wparam, lparam);
      return length > 0 ? 3 * length : length;
    }
    case WM_GETTEXT:
    case CB_GETLBTEXT:
    case LB_GETTEXT:
      return get_text(item, message, wparam, lparam);
    case EM_GETSEL:
      return get_selection(item, wparam, lparam);
    case EM_SETSEL:
      return set_selection(item, wparam, lparam);
    case MSG_ADD_DATA_ITEM:
      return SendMessageW(item, CB_ADDSTRING, wparam, lparam);
    default:
      return SendMessageW(item, message, wparam, lparam);
  }
}

int utf8_message_box(const char* text, const char* caption, UINT flags) {
  // The engine keeps no control window of its own here, so the owner is
  // always the one the owner search finds.
  HWND owner = dialog_owner_window(nullptr);
  ++engine_call_nesting;  // the converted texts must outlive the box
  const char16_t* wide_text = scratch_utf8_to_wide(text ? text : "");
  const char16_t* wide_caption = caption ? scratch_utf8_to_wide(caption) : nullptr;
  int result = MessageBoxW(owner, wide_text, wide_caption, flags | MB_TASKMODAL);
  --engine_call_nesting;
  return result;
}
