// The grid control: a long grid scrolled to its end by injected scroll-bar
// and keyboard input, in-place editing through the parent's notifications,
// the text outputs byte for byte, sizing, printing pages and its look.
#include <gtest/gtest.h>

#include "platform/grid/grid_ctrl.h"
#include "platform/tests/gdi_canvas.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/golden_image.h"
#include "tests/support/temp_dir.h"

namespace {

// Widens byte by byte, which is right for the plain ASCII labels built here.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Gives each test a parent window whose hook stands in for the application: it records the grid's
// notifications in notes as code@row,column and answers the edit requests.
class GridTest : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    parent = window_test::make("parent", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
    // The parent refuses to edit cells without data, as the table does.
    window_test::hook() = [this](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (h != parent || m != WM_NOTIFY) return std::nullopt;
      const NM_GRIDVIEW* nm = reinterpret_cast<const NM_GRIDVIEW*>(l);
      notes.push_back(std::to_string(int(nm->hdr.code)) + "@" + std::to_string(nm->iRow) + "," +
                      std::to_string(nm->iColumn));
      // A non-zero answer refuses the edit, so cells with item data 0 cannot be edited.
      if (int(nm->hdr.code) == GVN_BEGINLABELEDIT) return grid.GetItemData(nm->iRow, nm->iColumn) ? 0 : 1;
      // Read while the notification is being handled, which shows that the grid stores the new
      // text before it tells the parent.
      if (int(nm->hdr.code) == GVN_ENDLABELEDIT) ended_with = grid.GetItemText(nm->iRow, nm->iColumn);
      return 0;
    };
    pump_until_idle();
  }
  void TearDown() override {
    // The hook captures this fixture, so it is dropped before the fixture goes away.
    window_test::hook() = nullptr;
    window_test::fixture::TearDown();
  }

  // Row 0 and column 0 become fixed headings, C1, C2 and R1, R2 onwards. Other cells hold row *
  // 100 + column, so cell 2,2 reads 202.
  void make_grid(RECT r, int rows, int cols) {
    ASSERT_TRUE(grid.Create(r, parent, 1035));
    grid.SetRowCount(rows);
    grid.SetColumnCount(cols);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    for (int c = 1; c < cols; ++c) grid.SetItemText(0, c, u16("C" + std::to_string(c)).c_str());
    for (int row = 1; row < rows; ++row) {
      grid.SetItemText(row, 0, u16("R" + std::to_string(row)).c_str());
      for (int c = 1; c < cols; ++c) {
        GV_ITEM item;
        item.row = row, item.col = c;
        item.mask = GVIF_TEXT | GVIF_OTHERTEXT | GVIF_PARAM;
        // Both texts start out equal, so a test can tell that an edit changes just one of them.
        item.strText = item.strOtherText = u16(std::to_string(row * 100 + c));
        // Non-zero data makes the parent's hook allow editing.
        item.lParam = 1;
        grid.SetItem(&item);
      }
    }
    pump_until_idle();
  }

  POINT screen(POINT client) const {
    // A null target window means screen coordinates, which the injected mouse input uses.
    MapWindowPoints(grid.GetSafeHwnd(), nullptr, &client, 1);
    return client;
  }
  // The cell must be in view: if GetCellRect leaves r at zero, the point is simply the client
  // area's corner.
  POINT centre_of(int row, int col) const {
    RECT r{};
    grid.GetCellRect(row, col, &r);
    return screen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  void double_click(POINT p) {
    plat_inject_click(p);
    pump_until_idle();
    plat_inject_click(p);
    pump_until_idle();
  }

  HWND parent{};
  CGridCtrl grid;
  std::vector<std::string> notes;
  std::u16string ended_with;
};

// Builds the text the hook would record, so code(7, 2, 3) gives 7@2,3 to look for in notes.
std::string code(int c, int row, int col) { return std::to_string(c) + "@" + std::to_string(row) + "," + std::to_string(col); }

}  // namespace

TEST_F(GridTest, TenThousandRowsScrollToTheirEndByScrollBarAndKeyboard) {
  // One heading row and 10000 others, so the last row has index 10000.
  make_grid(RECT{0, 0, 300, 200}, 10001, 10);
  // Drag the vertical thumb from the top of its bar to the bottom.
  RECT win{};
  GetWindowRect(grid.GetSafeHwnd(), &win);
  RECT client{};
  GetClientRect(grid.GetSafeHwnd(), &client);
  POINT right_edge = screen(POINT{client.right, 0});
  // client.right is the first pixel past the client area, where the scroll bar begins; half the
  // bar's width more reaches its middle.
  const int bar_x = right_edge.x + GetSystemMetrics(SM_CXVSCROLL) / 2;
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  // Just below the arrow button, where the thumb lies while the grid is at its top.
  plat_inject_mouse_button(plat_mouse_button::left, true, POINT{bar_x, right_edge.y + arrow + 2});
  pump_until_idle();
  // Going 40 pixels past the bottom carries the thumb to the end of its track, whatever its exact
  // length.
  plat_inject_mouse_move(POINT{bar_x, right_edge.y + client.bottom + 40});
  pump_until_idle();
  plat_inject_mouse_button(plat_mouse_button::left, false, POINT{bar_x, right_edge.y + client.bottom + 40});
  pump_until_idle();
  RECT last{};
  EXPECT_TRUE(grid.GetCellRect(10000, 1, &last)) << "top row " << grid.GetTopRow();
  EXPECT_GT(grid.GetTopRow(), 9900);

  // Back to the top with the keyboard, then to the last cell.
  SendMessageW(grid.GetSafeHwnd(), WM_VSCROLL, SB_TOP, 0);
  // The first scrolling row is 1, because row 0 is fixed and does not scroll.
  EXPECT_EQ(grid.GetTopRow(), 1);
  plat_inject_click(centre_of(1, 1));
  pump_until_idle();
  EXPECT_EQ(grid.GetFocusCell(), (grid_cell_id{1, 1}));
  // Control is held down around the End key, so the focus goes to the last cell of the grid rather
  // than of the row.
  plat_inject_key(VK_CONTROL, true);
  plat_inject_keypress(VK_END);
  plat_inject_key(VK_CONTROL, false);
  pump_until_idle();
  EXPECT_EQ(grid.GetFocusCell(), (grid_cell_id{10000, 9}));
  EXPECT_TRUE(grid.GetCellRect(10000, 9, &last));
  EXPECT_NE(std::find(notes.begin(), notes.end(), code(GVN_SELCHANGED, 10000, 9)), notes.end());
  plat_inject_keypress(VK_PRIOR);
  pump_until_idle();
  // How far a page goes depends on the rows in view, so the test asks only that the focus has left
  // the last row.
  EXPECT_LT(grid.GetFocusCell().row, 10000);
}

TEST_F(GridTest, DoubleClickAndTypingEditACellThroughTheParent) {
  make_grid(RECT{0, 0, 300, 200}, 6, 4);
  double_click(centre_of(2, 2));
  ASSERT_TRUE(grid.IsEditing());
  // The editor opened with 202 fully selected, so the typing replaces it instead of adding to it.
  plat_inject_text(u"42");
  plat_inject_keypress(VK_RETURN);
  pump_until_idle();
  EXPECT_FALSE(grid.IsEditing());
  EXPECT_EQ(grid.GetItemText(2, 2), u"42");
  EXPECT_EQ(grid.GetItemOtherText(2, 2), u"202");  // the second text stays
  EXPECT_EQ(ended_with, u"42");
  const auto begin = std::find(notes.begin(), notes.end(), code(GVN_BEGINLABELEDIT, 2, 2));
  const auto end = std::find(notes.begin(), notes.end(), code(GVN_ENDLABELEDIT, 2, 2));
  ASSERT_NE(begin, notes.end());
  ASSERT_NE(end, notes.end());
  // Both searches give the first match, so this proves that the parent was asked before it was
  // told of the end.
  EXPECT_LT(begin, end);

  // Esc drops the typing; a character on the focus cell starts an edit.
  plat_inject_click(centre_of(3, 1));
  pump_until_idle();
  plat_inject_text(u"7");
  pump_until_idle();
  ASSERT_TRUE(grid.IsEditing());
  plat_inject_keypress(VK_ESCAPE);
  pump_until_idle();
  EXPECT_EQ(grid.GetItemText(3, 1), u"301");

  // A read-only cell never edits; one without data is refused by the parent.
  notes.clear();
  grid.SetItemState(4, 1, GVIS_READONLY);
  double_click(centre_of(4, 1));
  EXPECT_FALSE(grid.IsEditing());
  // EditCell turns a read-only cell down before it asks the parent, so not even the begin
  // notification is recorded.
  EXPECT_EQ(std::find(notes.begin(), notes.end(), code(GVN_BEGINLABELEDIT, 4, 1)), notes.end());
  grid.SetItemData(4, 2, 0);
  double_click(centre_of(4, 2));
  EXPECT_FALSE(grid.IsEditing());
  // Here the parent was asked and refused, so there is a begin notification but no end.
  EXPECT_NE(std::find(notes.begin(), notes.end(), code(GVN_BEGINLABELEDIT, 4, 2)), notes.end());
  EXPECT_EQ(std::find(notes.begin(), notes.end(), code(GVN_ENDLABELEDIT, 4, 2)), notes.end());
}

TEST_F(GridTest, SaveAndCopyGiveTheirExactBytes) {
  ASSERT_TRUE(grid.Create(RECT{0, 0, 200, 100}, parent, 7));
  grid.SetRowCount(3);
  grid.SetColumnCount(2);
  // The texts cover a letter outside ASCII, a comma, quote marks and a line break, the cases where
  // separators, quoting and the code page matter.
  const char16_t* texts[3][2] = {{u"Name", u"Value"}, {u"caf\u00E9", u"1,5"}, {u"say \"hi\"", u"two\r\nlines"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) grid.SetItemText(r, c, texts[r][c]);
  // Without quoting, the comma in 1,5 and the line break go out as they are. The accented letter
  // becomes the single byte E9 of code page 1252.
  EXPECT_EQ(grid.SaveText(), "Name,Value\r\ncaf\xE9,1,5\r\nsay \"hi\",two\r\nlines\r\n");
  // Quoting touches just the three texts that need it; Name, Value and the accented word stay
  // bare.
  EXPECT_EQ(grid.SaveText(u',', TRUE), "Name,Value\r\ncaf\xE9,\"1,5\"\r\n\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n");
  delvo_test::temp_dir dir;
  ASSERT_TRUE(grid.Save(dir.file("grid.csv"), u';'));
  EXPECT_EQ(dir.read("grid.csv"), "Name;Value\r\ncaf\xE9;1,5\r\nsay \"hi\";two\r\nlines\r\n");

  const char bytes[] = "Name\tValue\r\ncaf\xE9\t1,5\r\nsay \"hi\"\ttwo\r\nlines";
  // sizeof counts the literal's closing zero, and passing the length keeps it in the string, to
  // match what CopyText returns.
  const std::string block(bytes, sizeof bytes);  // with its closing zero
  EXPECT_EQ(grid.CopyText(), block);
  ASSERT_TRUE(grid.CopyAll());
  ASSERT_TRUE(OpenClipboard(parent));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  // Comparing by the memory's full size also checks that the closing zero is there and that
  // nothing follows it.
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h)), GlobalSize(h)), block);
  GlobalUnlock(h);
  // The clipboard keeps ownership of the handle, so the test unlocks it but does not free it.
  CloseClipboard();
}

TEST_F(GridTest, ShapeCellsAndSizes) {
  ASSERT_TRUE(grid.Create(RECT{0, 0, 300, 200}, parent, 7));
  grid.SetColumnCount(3);
  grid.SetRowCount(2);
  EXPECT_EQ(grid.InsertRow(u"first", 0), 0);
  EXPECT_EQ(grid.InsertColumn(u"sep", DT_CENTER, 1), 1);
  EXPECT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(grid.GetColumnCount(), 4);
  EXPECT_EQ(grid.GetItemText(0, 0), u"first");
  EXPECT_EQ(grid.GetItemText(0, 1), u"sep");
  EXPECT_FALSE(grid.SetItemText(5, 0, u"x"));
  int marker = 0;
  EXPECT_TRUE(grid.SetItemData(1, 2, reinterpret_cast<LPARAM>(&marker)));
  // The item data must carry a whole pointer through unchanged.
  EXPECT_EQ(reinterpret_cast<int*>(grid.GetItemData(1, 2)), &marker);

  grid.SetItemText(1, 2, u"a much longer text than the column");
  grid.AutoSizeColumn(2);
  EXPECT_GT(grid.GetColumnWidth(2), 64);
  grid.ExpandColumnsToFit(TRUE);
  int total = 0;
  for (int c = 0; c < grid.GetColumnCount(); ++c) total += grid.GetColumnWidth(c);
  RECT client{};
  GetClientRect(grid.GetSafeHwnd(), &client);
  // Holds when the columns together are at least as wide as the client area; a wider total is
  // accepted.
  EXPECT_EQ(total, std::max<int>(client.right, total));

  // Pages repeat the fixed rows and hold whole rows.
  grid.SetRowCount(40);
  grid.SetFixedRowCount(1);
  for (int r = 0; r < 40; ++r) grid.SetRowHeight(r, 10);
  HDC dc = CreateCompatibleDC(HDC{});
  // One heading of 10 leaves 90 of the 100 for other rows, nine to a page. The 39 rows below the
  // heading then start pages at 1, 10, 19, 28 and 37, the last holding three.
  EXPECT_EQ(grid.OnBeginPrinting(dc, RECT{0, 0, 200, 100}), 5);  // 9 rows a page under the heading
  grid.OnEndPrinting(dc);
  DeleteDC(dc);
}

// The cells between them show fixed headings, default and right-aligned text, a background and a
// text colour of their own, and the focus frame.
TEST_F(GridTest, LooksAsItsGolden) {
  ASSERT_TRUE(grid.Create(RECT{0, 0, 180, 90}, parent, 7, WS_CHILD | WS_VISIBLE));
  grid.SetRowCount(4);
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  for (int r = 0; r < 4; ++r) grid.SetRowHeight(r, 20);
  grid.SetItemText(0, 1, u"A");
  grid.SetItemText(0, 2, u"B");
  grid.SetItemText(1, 0, u"1");
  grid.SetItemText(1, 1, u"left");
  grid.SetItemFormat(1, 2, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  grid.SetItemText(1, 2, u"right");
  grid.SetItemBkColour(2, 1, RGB(255, 255, 0));
  grid.SetItemFgColour(2, 2, RGB(255, 0, 0));
  grid.SetItemText(2, 2, u"red");
  grid.SetFocusCell(3, 2);
  gdi_test::canvas out(180, 90);
  // Draws straight into the bitmap, so the picture does not depend on a WM_PAINT reaching the
  // window.
  grid.Draw(out.dc());
  EXPECT_TRUE(delvo_test::matches_golden(out.bitmap(), "grid_cells"));
}
