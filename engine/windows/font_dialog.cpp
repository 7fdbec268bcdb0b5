// The font selection dialog and its sample (see font_dialog.h).
#include "engine/windows/font_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/windows/colour_button.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/engine_window_procs.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"

namespace {

// Runs the font selection dialog over a caller's font record, with a sample that follows the
// controls. select_font_dialog parks the caller's pointers in `asked` while the dialog runs, and
// selfont_proc fills the controls from them and writes back only on OK. The controls hold the
// state in between: read_font_dialog turns them into a font record both for OK and for every paint
// of the sample. A control change therefore only has to invalidate the sample window, whose
// procedure reads the parent dialog again.
constexpr int TEMPLATE_FONT = 164;
enum : int {
  ID_BOLD = 604, ID_COLOUR = 605, ID_FACE = 606, ID_FACES = 607, ID_ITALIC = 608, ID_SAMPLE = 609, ID_SIZE = 610,
  ID_STRIKE = 611, ID_UNDERLINE = 612, ID_ROTATED = 613, ID_OTHER_WAY = 1739, ID_FIRST_COLOUR = 1723,
};
constexpr int SIZES[] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 30, 36, 48, 60, 72};

// Points at the caller's own record and colours, so they must outlive the dialog. They are written
// only in the IDOK branch.
struct font_question {
  font_desc* font;
  int colour_mode;
  int32_t* colours;
};
// The question of the dialog now running. It is null outside select_font_dialog, and selfont_proc
// then handles nothing.
font_question* asked = nullptr;

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void redraw_sample(HWND dialog) { InvalidateRect(GetDlgItem(dialog, ID_SAMPLE), nullptr, TRUE); }

void open_dialog(HWND dialog, const font_question& q) {
  const font_desc& f = *q.font;
  // Colour button flags: 2 the nearest colour, 4 none allowed.
  for (int i = 0; i < 5; ++i) {
    // A template without one of these buttons is accepted; a missing button is skipped.
    HWND button = GetDlgItem(dialog, ID_FIRST_COLOUR + i);
    if (!button) continue;
    if (!q.colours) {
      ShowWindow(button, SW_HIDE);
      continue;
    }
    // 1724 gets both flags (2 + 4 = 6), 1725 only "none allowed", and the other three only
    // "nearest colour".
    const WPARAM flags = ID_FIRST_COLOUR + i == 1724 ? 6 : ID_FIRST_COLOUR + i == 1725 ? 4 : 2;
    // The step through uint32_t keeps a colour of -1 at 0xFFFFFFFF instead of sign-extending it
    // into a wider LPARAM.
    SendMessageW(button, CBM_SET_COLOUR, flags, LPARAM(uint32_t(q.colours[i])));
  }
  for (int size : SIZES)
    utf8_send_dlg_item_message(dialog, ID_SIZE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(size).c_str()));
  for (const std::string& face : font_face_names())
    utf8_send_dlg_item_message(dialog, ID_FACES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
  // The face field may be filled to its last byte without a terminating zero, so its length is
  // bounded by the field.
  const std::string face(f.face, strnlen(f.face, FONT_FACE_BYTES));
  utf8_set_dlg_item_text(dialog, ID_FACE, face.c_str());
  utf8_set_dlg_item_text(dialog, ID_SIZE, std::to_string(int(f.size)).c_str());
  SendDlgItemMessageW(dialog, ID_COLOUR, CBM_SET_COLOUR, q.colour_mode ? 6 : 2, LPARAM(uint32_t(f.colour)));
  const struct { int id; uint8_t bit; } boxes[] = {{ID_BOLD, FONT_BOLD}, {ID_ITALIC, FONT_ITALIC},
                                                   {ID_UNDERLINE, FONT_UNDERLINE}, {ID_STRIKE, FONT_STRIKE_OUT},
                                                   {ID_ROTATED, FONT_TURN_90}, {ID_OTHER_WAY, FONT_TURN_270}};
  for (const auto& b : boxes) CheckDlgButton(dialog, b.id, (f.style & b.bit) ? BST_CHECKED : BST_UNCHECKED);
  // Must follow the loop that sets the boxes, because it reads the rotated box back from the
  // dialog.
  EnableWindow(GetDlgItem(dialog, ID_OTHER_WAY), checked(dialog, ID_ROTATED));
}

// The face comparison stops at the first zero byte, so leftover bytes behind a shorter name do not
// count as a change.
bool same_font(const font_desc& a, const font_desc& b) {
  return a.colour == b.colour && a.size == b.size && a.style == b.style &&
         std::strncmp(a.face, b.face, FONT_FACE_BYTES) == 0;
}

}  // namespace

// Builds a font record from the controls alone and leaves `out` untouched on failure. An empty
// face, a size that does not start with a number, or a size of zero or less fails.
bool read_font_dialog(HWND dialog, font_desc* out) {
  char size_text[6] = {}, face[FONT_FACE_BYTES] = {};
  utf8_get_dlg_item_text(dialog, ID_SIZE, size_text, sizeof size_text);
  utf8_get_dlg_item_text(dialog, ID_FACE, face, sizeof face);
  int size = 0;
  if (std::sscanf(size_text, "%d", &size) != 1 || size <= 0 || !face[0]) return false;
  font_desc f{};
  // The record keeps the size in a signed byte, so a typed 200 becomes 127 rather than wrapping to
  // a negative size.
  f.size = int8_t(size > 127 ? 127 : size);
  set_font_face(&f, face);
  // The other-way box counts only together with the rotated box: rotated alone gives FONT_TURN_90,
  // both give FONT_TURN_90 and FONT_TURN_270.
  f.style = uint8_t((checked(dialog, ID_BOLD) ? FONT_BOLD : 0) | (checked(dialog, ID_ITALIC) ? FONT_ITALIC : 0) |
                    (checked(dialog, ID_UNDERLINE) ? FONT_UNDERLINE : 0) |
                    (checked(dialog, ID_STRIKE) ? FONT_STRIKE_OUT : 0) | (checked(dialog, ID_ROTATED) ? FONT_TURN_90 : 0) |
                    (checked(dialog, ID_ROTATED) && checked(dialog, ID_OTHER_WAY) ? FONT_TURN_90 | FONT_TURN_270 : 0));
  const COLORREF colour = GetDlgItem(dialog, ID_COLOUR) ? COLORREF(SendDlgItemMessageW(dialog, ID_COLOUR, CBM_GET_COLOUR, 0, 0))
                                                        : COLORREF_NONE;
  f.colour = int32_t(colour);  // none stays -1, the default colour
  *out = f;
  return true;
}

// Answers from `asked`, so it works only under select_font_dialog. The dialog ends with 0 for
// cancel, 1 for no change and 2 for a changed font.
INT_PTR selfont_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  font_question* q = asked;
  if (!q) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      if (!fit_dialog_or_close(dialog, 0)) return FALSE;
      open_dialog(dialog, *q);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case ID_FACES:
          if (code == LBN_SELCHANGE) {
            const int at = int(SendDlgItemMessageW(dialog, ID_FACES, LB_GETCURSEL, 0, 0));
            const std::vector<std::string> faces = font_face_names();
            // The names are fetched again, so the list index is checked against the fresh list.
            // This relies on the list box showing them in the order they were added.
            if (at >= 0 && size_t(at) < faces.size()) utf8_set_dlg_item_text(dialog, ID_FACE, faces[size_t(at)].c_str());
            redraw_sample(dialog);
          }
          return TRUE;
        case ID_ROTATED:
          // Clearing the rotated box also clears the other-way box, so a disabled box never stays
          // checked.
          if (!checked(dialog, ID_ROTATED)) CheckDlgButton(dialog, ID_OTHER_WAY, BST_UNCHECKED);
          EnableWindow(GetDlgItem(dialog, ID_OTHER_WAY), checked(dialog, ID_ROTATED));
          redraw_sample(dialog);
          return TRUE;
        case ID_BOLD: case ID_COLOUR: case ID_ITALIC: case ID_SIZE: case ID_STRIKE: case ID_UNDERLINE: case ID_OTHER_WAY:
          redraw_sample(dialog);
          return TRUE;
        case IDOK: {
          font_desc chosen{};
          if (!read_font_dialog(dialog, &chosen)) {
            // The result is 1, as for an unchanged font, and the five colours are not stored
            // either.
            EndDialog(dialog, 1);  // unreadable: nothing changes
            return TRUE;
          }
          // Compare before the record is overwritten below, or the result would always be 1.
          // Changes to the five colours do not affect this result.
          const int result = same_font(chosen, *q->font) ? 1 : 2;
          *q->font = chosen;
          if (q->colours)
            for (int i = 0; i < 5; ++i)
              q->colours[i] = int32_t(SendDlgItemMessageW(dialog, ID_FIRST_COLOUR + i, CBM_GET_COLOUR, 0, 0));
          EndDialog(dialog, result);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: break;
      }
      break;
    }
    default: break;
  }
  return FALSE;
}

int select_font_dialog(font_desc* font, int colour_mode, int32_t* five_colours) {
  if (!font) return 0;
  font_question q{font, colour_mode, five_colours};
  // The previous question is saved and put back, so a font dialog opened while another is running
  // leaves the outer one its own pointers.
  font_question* before = asked;
  asked = &q;
  const INT_PTR result = lang_dialog_box(TEMPLATE_FONT, nullptr, selfont_proc, 0);
  asked = before;
  // Any other value, such as a failure code from the dialog call, counts as cancelled.
  return result == 1 || result == 2 ? int(result) : 0;
}

// The sample: the dialog's font on the button face, named by its kind, turned
// on TrueType and printer faces when the style asks.
LRESULT dispfont_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  font_desc f{};
  // While the face or size is unreadable, for example during typing, only the cleared background
  // is shown.
  if (read_font_dialog(GetParent(hwnd), &f)) {
    HFONT font = create_font_from_spec(dc, &f, 0);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, f.colour == -1 ? GetSysColor(COLOR_WINDOWTEXT) : COLORREF(f.colour));
    const std::string face(f.face, strnlen(f.face, FONT_FACE_BYTES));
    const int kind = font_face_kind(face.c_str());
    std::string text = face;
    int x = 2, y = 2;
    if (kind >= 0) {
      char line[160];
      // The message serves as the printf format for the face name. Bit 4 of the kind is tested
      // before bit 2, and output longer than the buffer is cut.
      std::snprintf(line, sizeof line, message_text(kind & 4 ? 680 : kind & 2 ? 681 : 682), face.c_str());
      text = line;
      // FONT_TURN_270 comes from the dialog only along with FONT_TURN_90, so testing the latter
      // covers both turns. Turned text starts at mid-width, near the top for the 270 turn and near
      // the bottom otherwise.
      if ((kind & 6) && (f.style & FONT_TURN_90)) {
        x = client.right / 2;
        y = (f.style & FONT_TURN_270) ? 2 : client.bottom - 2;
      }
    }
    utf8_text_out(dc, x, y, text.c_str(), int(text.size()));
    // The font has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(font);
  }
  EndPaint(hwnd, &ps);
  return 0;
}
