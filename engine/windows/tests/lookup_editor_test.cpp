// The lookup editor driven as a user drives it: opened by SIMULATE>1TABCHG,
// points dragged, inserted, deleted and ranges set with injected mouse input,
// numbers typed, pasted and copied; OK writes the points into the coming
// run's working copies (never the loaded model's lookups) and the next run
// follows them; during Flexitune the re-run follows every change.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/axis_scale.h"
#include "engine/equations/builtin_lookup.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/memory_internal.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/lookup_editor.h"
#include "engine/windows/lookup_editor_clipboard.h"
#include "engine/windows/lookup_editor_parse.h"
#include "engine/windows/lookup_editor_plot.h"
#include "engine/windows/lookup_editor_state.h"
#include "engine/windows/lookup_editor_store.h"
#include "engine/windows/print_settings.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace {

using delvo_test::rule;

// `tab` holds (0,0), (5,8), (10,10) and `out` reads it at Time. Time runs from 0 to 10 in steps of
// 1 and every step is saved, so sample n of `out` belongs to time n and `out` at 5 is the middle
// point's y, 8. The "\!" splits the comment into only two parts, which leaves the third comment
// line to the units.
const char* const LOOKUP_MODEL =
    "{UTF-8}\n"
    "tab([(0,0)-(10,10)],(0,0),(5,8),(10,10)) ~ Widget ~ How demand follows price \\! by region |\n"
    "out = tab(Time) ~ Widget ~|\n"
    "rate = 1 ~~|\n"
    "FINAL TIME = 10 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = TIME STEP ~~|\n"
    "TIME STEP = 1 ~~|\n";

// Fixture for an editor that runs as a modal dialog: a responder rule is queued first, the command
// then opens the dialog, and the test's lambda acts on it from inside that call. Checks on the
// open dialog therefore belong in the lambda, and checks on what was written come after `edit`
// returns. `lookup_editor` is global state that the dialog and the tests share.
class LookupEditor : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // The window classes have to exist before any dialog that uses them is opened. Rules, log and
    // input state are emptied afterwards, so that neither a rule nor a pressed key from an earlier
    // test takes part in this one.
    ASSERT_EQ(register_window_classes(), 1);
    ASSERT_EQ(load(write_model("lk.qmf", settings_section(""), LOOKUP_MODEL)), 1);
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_reset_input_state();
    clear_shown_messages();
  }
  void TearDown() override {
    end_interactive_run();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_reset_input_state();
    // Tests set these two to lambdas that capture their locals by reference. Those locals are gone
    // by now, so a responder left in place would be called with dangling references.
    question_responder = nullptr;
    text_responder = nullptr;
    unregister_window_classes();
    CommandTest::TearDown();
  }

  // Runs the editor for `name`; `work` acts inside the open dialog.
  int edit(const char* name, std::function<void(HWND)> work) {
    // The rule must be in place before the command, which returns only once the dialog is closed.
    // A failed ASSERT inside `work` leaves just the lambda, so the test body after `edit` still
    // runs. The result is 1 after OK and 0 after Cancel.
    plat_responder_add(rule(PLAT_UI_DIALOG, {delvo_test::run(std::move(work))}, u"Lookup*"));
    return run_command_text((std::string("SIMULATE>1TABCHG|") + name).c_str());
  }

  static HWND pane(HWND d) { return GetDlgItem(d, LE_PANE); }
  // The screen point of a value pair on the pane.
  static POINT at(HWND d, double x, double y) {
    // The value range is not an argument here: the pixel follows the range the editor has at the
    // moment of the call. Take points while the dialog is open, and take them again after a range
    // change.
    const RECT inner = lookup_inner_rect(pane(d));
    POINT p{lookup_x_pixel(x, inner), lookup_y_pixel(y, inner)};
    ClientToScreen(pane(d), &p);
    return p;
  }
  static POINT offset(POINT p, int dx, int dy) { return POINT{p.x + dx, p.y + dy}; }
  static void press(POINT p) {
    // Injected input only queues messages; pumping until idle lets the pane handle them before the
    // caller looks at `lookup_editor` or injects the next step.
    plat_inject_mouse_button(plat_mouse_button::left, true, p);
    pump_until_idle();
  }
  static void move(POINT p) {
    plat_inject_mouse_move(p);
    pump_until_idle();
  }
  static void release(POINT p) {
    plat_inject_mouse_button(plat_mouse_button::left, false, p);
    pump_until_idle();
  }
  static void drag(POINT from, POINT to) {
    press(from);
    // A stop halfway gives the pane a move that is neither at the press nor at the release. From
    // (100,40) to (120,80) it goes through (110,60).
    move(offset(from, (to.x - from.x) / 2, (to.y - from.y) / 2));
    move(to);
    release(to);
  }
  // The dialog's own loop: keys go through its navigation first.
  static void pump_dialog(HWND d) {
    MSG m{};
    // PeekMessageW returns at once when the queue is empty, so this drains and never waits. A
    // message IsDialogMessageW has taken (Tab, Enter, Escape) must not be dispatched as well, or
    // it would be handled twice.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessageW(d, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  static void click_button(HWND d, int id) {
    delvo_test::click_item(d, id);
  }
  // Text typed over item `id`, and with `leave` the item left by Tab.
  static void type(HWND d, int id, const char* text, bool leave = true) {
    // Leaving by Tab matters, as some boxes act only then: a refused maximum of -5 stays "-5"
    // while it is being typed and turns into "?-5|10" on leaving.
    delvo_test::type_into(d, id, plat_utf8_to_utf16(text));
    if (!leave) return;
    plat_inject_keypress(VK_TAB);
    pump_dialog(d);
  }
  static std::string text_of(HWND d, int id) {
    char buffer[128] = "";
    utf8_get_dlg_item_text(d, id, buffer, sizeof buffer);
    return buffer;
  }
  // One pixel's worth of x and y on the pane.
  static double x_pixel_value(HWND d) {
    const RECT r = lookup_inner_rect(pane(d));
    // Serves as a tolerance, since a mouse position is no finer than a pixel: a range of 0 to 10
    // on a plot 200 pixels wide gives 0.05. It uses the current range, so it shrinks when the
    // range is narrowed.
    return (lookup_editor.x_max - lookup_editor.x_min) / double(r.right - r.left);
  }
  static double y_pixel_value(HWND d) {
    const RECT r = lookup_inner_rect(pane(d));
    return (lookup_editor.y_max - lookup_editor.y_min) / double(r.bottom - r.top);
  }
  int32_t record_of(const char* name) { return int32_t(resolve_reference_slot(current_model, name).place); }
  std::vector<float> points(const char* which) {
    // Reads the working copies, which the coming run uses; `model_points_y` reads the loaded model
    // instead. Any `which` other than "x" gives the y values.
    std::vector<float> x, y;
    working_lookup_points(record_of("tab"), &x, &y);
    return std::string(which) == "x" ? x : y;
  }
  // The loaded model's own points of `tab`.
  std::vector<float> model_points_y() {
    std::vector<float> x, y;
    read_base_lookup(record_of("tab"), &x, &y);
    return y;
  }
};

TEST_F(LookupEditor, MouseEditsReachTheNextRunAndNeverTheLoadedModel) {
  std::string title;
  bool still_open_after_enter = false;
  const int result = edit("tab", [&](HWND d) {
    title = [&] {
      char t[64] = "";
      utf8_get_window_text(d, t, sizeof t);
      return std::string(t);
    }();
    ASSERT_EQ(lookup_editor.count(), 3);
    EXPECT_EQ(text_of(d, LE_COMMENT1), "How demand follows price ");
    EXPECT_EQ(text_of(d, LE_COMMENT2), " by region");
    EXPECT_EQ(text_of(d, LE_COMMENT3), "Widget") << "the units stand in for a missing third part";
    // Drag the middle point from 8 down to 4.
    drag(at(d, 5, 8), at(d, 5, 4));
    EXPECT_NEAR(lookup_editor.y[1], 4.0, y_pixel_value(d));
    // The dragged y is only within a pixel of 4, so the row is compared with the stored value
    // formatted the same way, not with the text "4".
    EXPECT_EQ(text_of(d, LE_Y_ROW0 + 1), format_text("%4.4g", double(lookup_editor.y[1])));
    // A press and release in place inserts a point.
    press(at(d, 7.5, 2));
    release(at(d, 7.5, 2));
    ASSERT_EQ(lookup_editor.count(), 4);
    EXPECT_NEAR(lookup_editor.x[2], 7.5, x_pixel_value(d));
    EXPECT_NEAR(lookup_editor.y[2], 2.0, y_pixel_value(d));
    // Delete mode: a click on the new point takes it away; the range stays.
    click_button(d, LE_DELETE_MODE);
    EXPECT_EQ(text_of(d, LE_DELETE_MODE), message_text(784));
    // Aims at the stored coordinates rather than at (7.5, 2), so that the click falls on the pixel
    // where the point really is.
    press(at(d, lookup_editor.x[2], lookup_editor.y[2]));
    release(at(d, lookup_editor.x[2], lookup_editor.y[2]));
    EXPECT_EQ(lookup_editor.count(), 3);
    EXPECT_EQ(lookup_editor.range_flags, 0) << "a deletion sets no range flags";
    // Escape leaves delete mode and the dialog stays.
    SetFocus(GetDlgItem(d, LE_X_ROW0));
    plat_inject_keypress(VK_ESCAPE);
    pump_dialog(d);
    EXPECT_EQ(lookup_editor.delete_mode, 0);
    EXPECT_EQ(text_of(d, LE_DELETE_MODE), message_text(783));
    plat_inject_keypress(VK_RETURN);
    pump_dialog(d);
    // Has to be recorded here, as the dialog is gone once `edit` returns.
    still_open_after_enter = IsWindow(d) && GetFocus() == GetDlgItem(d, LE_Y_ROW0);
    click_button(d, LE_OK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(title, "Lookup tab");
  EXPECT_TRUE(still_open_after_enter) << "Enter moves to the row's y edit and never closes";
  const std::vector<float> y = points("y");
  ASSERT_EQ(y.size(), 3u);
  EXPECT_NEAR(y[1], 4.0f, 0.2f);
  EXPECT_EQ(model_points_y(), (std::vector<float>{0, 8, 10})) << "the loaded model keeps its own points";

  // The next run follows the new points: out at time 5 is the dragged y.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("edited") + "&MENU>RUN").c_str()), 1);
  int run = open_run_file(dir.file("edited.qdf").c_str());
  ASSERT_GE(run, 0);
  const std::vector<float> out = run_series(run, "out");
  close_loaded_run(run);
  // Guards the index below: sample 5 needs at least six values, for times 0 to 5.
  ASSERT_GE(out.size(), 6u);
  EXPECT_NEAR(out[5], 4.0f, 0.3f);
}

TEST_F(LookupEditor, AnXBandSetsTheRangeAndADragStopsAtTheNeighbour) {
  edit("tab", [&](HWND d) {
    EXPECT_EQ(text_of(d, LE_X_MIN), "0");
    EXPECT_EQ(text_of(d, LE_X_MAX), "10");
    // Past the right neighbour: the point stops at its x.
    drag(at(d, 5, 8), at(d, 12, 6));
    EXPECT_EQ(lookup_editor.x[1], 10.0f);
    // Shift held: the band from 2 to 8 becomes the x range.
    plat_inject_key(VK_SHIFT, true);
    drag(at(d, 2, 5), at(d, 8, 5));
    // Shift must be let go again, or the clicks that follow would be made with it held.
    plat_inject_key(VK_SHIFT, false);
    pump_until_idle();
    // One pixel of the former range of 0 to 10, written out because `x_pixel_value` would now work
    // from the narrowed range of about 2 to 8 and give a smaller tolerance than the drag had.
    EXPECT_NEAR(lookup_editor.x_min, 2.0, 10.0 / (lookup_inner_rect(pane(d)).right - lookup_inner_rect(pane(d)).left));
    EXPECT_NEAR(lookup_editor.x_max, 8.0, 0.1);
    EXPECT_EQ(lookup_editor.y_min, 0.0f) << "the y range stays";
    EXPECT_EQ(text_of(d, LE_X_MIN), format_text("%g", double(lookup_editor.x_min)));
    EXPECT_EQ(lookup_editor.count(), 3) << "a band inserts nothing";
    click_button(d, LE_OK);
  });
}

TEST_F(LookupEditor, APressThatMovesSweepsAndInsertsNothing) {
  edit("tab", [&](HWND d) {
    // From the left of the middle point across it at y 3.
    const POINT start = at(d, 4.9, 3);
    press(start);
    move(offset(start, 5, 0));
    release(offset(start, 5, 0));
    EXPECT_EQ(lookup_editor.count(), 3);
    EXPECT_NEAR(lookup_editor.y[1], 3.0, y_pixel_value(d));
    EXPECT_EQ(lookup_editor.x[1], 5.0f) << "a sweep keeps x";
    click_button(d, LE_OK);
  });
}

TEST_F(LookupEditor, RangeBoxesAcceptOrMarkTheValue) {
  struct range_case {
    int box;
    const char* typed;
    bool leave;           // Tab after typing
    float x_max;          // afterwards
    const char* shown;    // the box afterwards
  };
  // The minimum is 0 throughout. 20 lies above it and is taken while typing. -5 lies below it, so
  // the maximum stays 10, and on leaving the box shows the refused number and the value still in
  // force. Text that is no number also keeps 10, with -10 shown as the refused number.
  const range_case cases[] = {
      {LE_X_MAX, "20", false, 20, "20"},
      {LE_X_MAX, "-5", false, 10, "-5"},
      {LE_X_MAX, "-5", true, 10, "?-5|10"},
      {LE_X_MAX, "abc", true, 10, "?-10|10"},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.leave ? " leaving" : " typed"));
    // Each `edit` adds a rule of its own; dropping the earlier ones makes sure that this round's
    // lambda answers the dialog.
    plat_responder_clear_rules();
    edit("tab", [&](HWND d) {
      type(d, c.box, c.typed, c.leave);
      EXPECT_EQ(lookup_editor.x_max, c.x_max);
      EXPECT_EQ(text_of(d, c.box), c.shown);
      click_button(d, LE_OK);
    });
  }
  // A pending minimum that the new maximum makes consistent is taken too.
  plat_responder_clear_rules();
  edit("tab", [&](HWND d) {
    // 12 is above the maximum of 10, so it is refused but stays in the box as pending. Once the
    // maximum becomes 20 the pair is in order, and 12 is taken without being typed again.
    type(d, LE_X_MIN, "12");  // left marked "?12|10"
    EXPECT_EQ(text_of(d, LE_X_MIN), "?12|10");
    type(d, LE_X_MAX, "20");
    EXPECT_EQ(lookup_editor.x_max, 20.0f);
    EXPECT_EQ(lookup_editor.x_min, 12.0f);
    EXPECT_EQ(text_of(d, LE_X_MIN), "12");
    click_button(d, LE_OK);
  });
}

TEST_F(LookupEditor, OkWithOnePointSaysSoAndStaysOpen) {
  bool open_after = false;
  const int result = edit("tab", [&](HWND d) {
    click_button(d, LE_REMOVE_ALL);
    EXPECT_EQ(lookup_editor.count(), 0);
    EXPECT_EQ(text_of(d, LE_X_ROW0), "");
    // The x alone adds nothing; the point (1,2) is made when the y box is left, and the new-point
    // boxes are then emptied for the next one.
    type(d, LE_NEW_X, "1");
    type(d, LE_NEW_Y, "2");
    ASSERT_EQ(lookup_editor.count(), 1);
    EXPECT_EQ(text_of(d, LE_NEW_X), "");
    click_button(d, LE_OK);
    open_after = IsWindow(d) != 0;
    // A y typed into a row past the last point: message 785, cleared.
    type(d, LE_Y_ROW0 + 3, "4");
    EXPECT_EQ(text_of(d, LE_Y_ROW0 + 3), "");
    EXPECT_TRUE(shown_number(785));
    // An x typed into the row after the last point adds a point (x, 0).
    type(d, LE_X_ROW0 + 1, "3");
    ASSERT_EQ(lookup_editor.count(), 2);
    EXPECT_EQ(lookup_editor.y[1], 0.0f);
    click_button(d, LE_OK);
  });
  EXPECT_TRUE(shown_number(786));
  EXPECT_TRUE(open_after) << "the editor stays open after 786";
  EXPECT_EQ(result, 1);
  EXPECT_EQ(points("x"), (std::vector<float>{1, 3}));
}

TEST_F(LookupEditor, ANameThatIsNoLookupIsLost) {
  // `rate` exists in the model but is a plain variable; it fails in the same way as a name that
  // does not exist at all.
  EXPECT_EQ(run_command_text("SIMULATE>1TABCHG|rate"), 0);
  EXPECT_TRUE(shown_text("Lost Lookup rate"));
  EXPECT_EQ(run_command_text("SIMULATE>1TABCHG|nothing here"), 0);
  EXPECT_TRUE(shown_text("Lost Lookup nothing here"));
  for (const plat_ui_event& e : plat_responder_log()) EXPECT_NE(e.kind, PLAT_UI_DIALOG) << "no dialog opened";
  EXPECT_EQ(run_command_text("SIMULATE>1TABCHG"), 1) << "without a name nothing happens";
}

TEST_F(LookupEditor, CancelWritesNothing) {
  EXPECT_EQ(edit("tab", [&](HWND d) {
              click_button(d, LE_REMOVE_ALL);
              click_button(d, LE_CANCEL);
            }),
            0);
  // These are the values the next run would use, so the model's three points show that the removal
  // was never written.
  EXPECT_EQ(points("y"), (std::vector<float>{0, 8, 10}));
}

TEST_F(LookupEditor, TheScrollBarServesMoreThanElevenPoints) {
  edit("tab", [&](HWND d) {
    HWND bar = GetDlgItem(d, LE_SCROLL);
    // Eight points on top of the model's three fill the eleven rows exactly, so the bar is still
    // disabled. The twelfth point is the first that needs scrolling.
    const double xs[] = {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4};  // 3 + 8 = 11 points
    for (double x : xs) {
      type(d, LE_NEW_X, format_text("%g", x).c_str());
      type(d, LE_NEW_Y, "1");
    }
    ASSERT_EQ(lookup_editor.count(), 11);
    EXPECT_FALSE(IsWindowEnabled(bar));
    type(d, LE_NEW_X, "9");
    type(d, LE_NEW_Y, "1");
    ASSERT_EQ(lookup_editor.count(), 12);
    EXPECT_TRUE(IsWindowEnabled(bar));
    // The bar's lower arrow clicked.
    RECT box{};
    GetClientRect(bar, &box);
    // A spot four pixels above the bottom edge, in the bar's own client coordinates, falls on the
    // lower arrow.
    const POINT arrow{box.right / 2, box.bottom - 4};
    delvo_test::click(bar, arrow);
    // In order of x the points begin 0, 0.5, 1, so with `first_row` 1 the top row shows 0.5.
    // Twelve points in eleven rows allow no larger value, and the second click changes nothing.
    EXPECT_EQ(lookup_editor.first_row, 1);
    EXPECT_EQ(text_of(d, LE_X_ROW0), " 0.5");
    delvo_test::click(bar, arrow);
    EXPECT_EQ(lookup_editor.first_row, 1) << "the last row shows the last point";
    EXPECT_EQ(text_of(d, LE_X_ROW0 + LE_ROWS - 1), "  10");
    // Deleting a point pulls the rows back.
    click_button(d, LE_DELETE_MODE);
    press(at(d, 9, 1));
    release(at(d, 9, 1));
    EXPECT_EQ(lookup_editor.count(), 11);
    EXPECT_EQ(lookup_editor.first_row, 0);
    EXPECT_FALSE(IsWindowEnabled(bar));
    click_button(d, LE_OK);
  });
}

TEST_F(LookupEditor, CopyPutsTheNumbersAndAPicture) {
  std::string text;
  bool picture = false;
  edit("tab", [&](HWND d) {
    // Set directly in the shared state, so that the expected text does not depend on where a pixel
    // falls.
    lookup_editor.x = {0, 5};
    lookup_editor.y = {1, 2};
    click_button(d, LE_COPY);
    ASSERT_TRUE(OpenClipboard(d));
    // The clipboard owns the returned handle: its text is copied while locked, and the handle is
    // unlocked but not freed. The clipboard is closed before the dialog goes on.
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
      if (const char* p = static_cast<const char*>(GlobalLock(h))) {
        text = p;
        GlobalUnlock(h);
      }
    }
    picture = GetClipboardData(CF_ENHMETAFILE) != nullptr;
    CloseClipboard();
    click_button(d, LE_OK);
  });
  EXPECT_EQ(text, "0\t5\t\r\n1\t2\t");
  EXPECT_TRUE(picture);
}

struct paste_case {
  const char* text;
  // Null where the layout carries its own x values and no question may be asked.
  const char* start;  // answers to the start and step questions
  const char* step;
  std::vector<float> x, y;
};

TEST_F(LookupEditor, PastedTextInItsFourLayouts) {
  // Three lines of two numbers are read as columns, x then y. Two lines are read as rows, even
  // when they are two by two: "1 10" over "2 20" gives x 1, 10 and y 2, 20. A single line holds
  // only y values, with x from the start and step asked for: 10 and 0.5 give 10, 10.5, 11. Labels
  // are skipped, and points come out sorted by x.
  const paste_case cases[] = {
      {"1\t10\r\n2\t20\r\n3\t30\r\n", nullptr, nullptr, {1, 2, 3}, {10, 20, 30}},
      {"x\t1\t2\r\ny\t10\t20\r\n", nullptr, nullptr, {1, 2}, {10, 20}},
      {"5,6,7", "0", "1", {0, 1, 2}, {5, 6, 7}},
      {"5,6,7", "10", "0.5", {10, 10.5, 11}, {5, 6, 7}},
      {"1\t10\r\n2\t20", nullptr, nullptr, {1, 10}, {2, 20}},
      {"time\tvalue\n3\t30\n1\t10\n", nullptr, nullptr, {1, 3}, {10, 30}},
  };
  for (const paste_case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> asked;
    text_responder = [&](const char* prompt, const char*) -> const char* {
      asked.push_back(prompt);
      // The start is asked first and the step second, so the number of prompts so far picks the
      // answer.
      return asked.size() == 1 ? c.start : c.step;
    };
    // No dialog is open here; the points are read straight into the global state, which must not
    // keep those of the previous case.
    reset_lookup_editor();
    ASSERT_TRUE(read_pasted_points(c.text));
    EXPECT_EQ(lookup_editor.x, c.x);
    EXPECT_EQ(lookup_editor.y, c.y);
    EXPECT_EQ(asked.size(), c.start ? 2u : 0u);
  }
  reset_lookup_editor();
}

TEST_F(LookupEditor, PasteAsksFirstAndNeedsText) {
  std::string question;
  question_responder = [&](const std::string& q) {
    question = q;
    return 1;
  };
  edit("tab", [&](HWND d) {
    ASSERT_TRUE(OpenClipboard(d));
    EmptyClipboard();
    CloseClipboard();
    click_button(d, LE_PASTE);
    EXPECT_TRUE(shown_number(775));
    const char pasted[] = "1\t4\r\n2\t5\r\n3\t6";
    // `sizeof pasted` includes the terminating zero, which CF_TEXT needs to mark its end.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof pasted);
    std::memcpy(GlobalLock(block), pasted, sizeof pasted);
    GlobalUnlock(block);
    ASSERT_TRUE(OpenClipboard(d));
    EmptyClipboard();
    // After a successful call the clipboard owns the block, so it must not be freed or written
    // here. It has to be unlocked before it is handed over.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    click_button(d, LE_PASTE);
    EXPECT_EQ(lookup_editor.y, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(text_of(d, LE_Y_ROW0 + 2), "   6") << "rows show %4.4g";
    click_button(d, LE_OK);
  });
  EXPECT_NE(question.find("1\t4"), std::string::npos) << question;
}

struct definition_case {
  const char* text;
  bool keeps_range;
  size_t references;
};

TEST_F(LookupEditor, TheDefinitionGivesTheRangeAndReferencePoints) {
  // The bracketed part gives the range, and further pairs inside it are reference points. Without
  // it, with an incomplete corner as in "(10)", or with an unreadable point, the range is worked
  // out from the points instead. The points may also stand as a flat list, all x values before all
  // y values.
  const definition_case cases[] = {
      {"[(0,0)-(10,10)],(0,0),(5,8),(10,10))", true, 0},
      {"(0,0),(5,8),(10,10))", false, 0},
      {"[(0,0)-(10)],(0,0),(10,10))", false, 0},
      {"[(0,0)-(10,10),(0,0),(10,10)],(0,5),(10,5))", true, 2},
      {"[(0,0)-(10,10)],0,5,10,0,8,10)", true, 0},
      {"[(0,0)-(10,10)],(0,0),(5,x))", false, 0},
  };
  // Deliberately different from the numbers in the texts, so the comparison below shows which
  // source the points came from. The x and y ranges are rounded by two different functions.
  const std::vector<float> x = {0.5f, 5, 9.3f}, y = {0.2f, 3, 9.3f};
  double rx0, rx1, ny0, ny1;
  round_axis_range(0.5, 9.3f, &rx0, &rx1);
  nice_axis_range(0.2f, 9.3f, &ny0, &ny1);
  for (const definition_case& c : cases) {
    SCOPED_TRACE(c.text);
    reset_lookup_editor();
    parse_lookup_definition(c.text, x, y);
    EXPECT_EQ(lookup_editor.x, x) << "the points are the working record's";
    if (c.keeps_range) {
      EXPECT_EQ(lookup_editor.x_max, 10.0f);
      EXPECT_EQ(lookup_editor.y_max, 10.0f);
    } else {
      EXPECT_EQ(lookup_editor.x_min, float(rx0));
      EXPECT_EQ(lookup_editor.x_max, float(rx1));
      EXPECT_EQ(lookup_editor.y_min, float(ny0));
      EXPECT_EQ(lookup_editor.y_max, float(ny1));
    }
    EXPECT_EQ(lookup_editor.ref_x.size(), c.references);
  }
  lookup_definition d = read_lookup_definition("[(0,0)-(10,10),(0,0),(10,10)],(0,5),(10,5))");
  EXPECT_EQ(d.ref_y, (std::vector<float>{0, 10}));
  EXPECT_EQ(d.y, (std::vector<float>{5, 5}));
  reset_lookup_editor();
}

TEST_F(LookupEditor, GrownArraysReuseTheOldOnesAtTheEndOfTheStore) {
  ASSERT_TRUE(ensure_run_changes(0));
  run_working_copies* c = run_changes();
  ASSERT_NE(c, nullptr);
  const int32_t record = record_of("tab");
  int32_t room = 0;
  std::vector<float> x = {0, 1, 2, 3, 4}, y = {0, 1, 2, 3, 4};
  // Room for 15 points takes 30 words, 15 for x and 15 for y.
  ASSERT_EQ(put_lookup_points(c->lookup_records, c->lookup_words, record, x, y, 15, &room), 1);
  const size_t used = c->lookup_words[HB_USED_WORD];
  for (int n = 6; n <= 40; ++n) {
    x.push_back(float(n));
    y.push_back(float(n));
    ASSERT_EQ(put_lookup_points(c->lookup_records, c->lookup_words, record, x, y, n + 10, &room), 1);
  }
  // At the last step 40 points ask for room for 50, which is 100 words in place of the first 30.
  // Arrays left behind at each growth would add up far beyond this limit.
  EXPECT_LE(c->lookup_words[HB_USED_WORD], used - 2 * 15 + 2 * 50) << "each growth reused the arrays before it";
  std::vector<float> rx, ry;
  ASSERT_TRUE(working_lookup_points(record, &rx, &ry));
  EXPECT_EQ(rx, x);
  // Fewer points go into the same arrays.
  const size_t before = c->lookup_words[HB_USED_WORD];
  x.resize(3);
  y.resize(3);
  ASSERT_EQ(put_lookup_points(c->lookup_records, c->lookup_words, record, x, y, 3, &room), 1);
  EXPECT_EQ(c->lookup_words[HB_USED_WORD], before);
  ASSERT_TRUE(working_lookup_points(record, &rx, &ry));
  EXPECT_EQ(ry, y);
}

TEST_F(LookupEditor, DuringFlexituneChangesRerunAtOnceAndResetGoesBack) {
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("flexi") + "&MENU>FLEXITUNE|O&FLEXITUNE>GO").c_str()), 1);
  ASSERT_EQ(flexitune_state, 2);
  const int32_t out = resolve_reference_slot(current_model, "out").slot;
  auto out_at_5 = [&] {
    std::vector<float> values(32);
    int n = flexitune_series(out, values.data(), 32);
    // -1 stands for a series too short to reach time 5; no check here expects that value, so it
    // cannot pass for a result.
    return n > 5 ? values[5] : -1.0f;
  };
  EXPECT_EQ(out_at_5(), 8.0f);
  std::vector<float> during;
  const int result = edit("tab", [&](HWND d) {
    EXPECT_EQ(text_of(d, LE_OK), message_text(780));
    EXPECT_EQ(text_of(d, LE_CANCEL), message_text(781));
    drag(at(d, 5, 8), at(d, 5, 2));
    during.push_back(out_at_5());
    // During Flexitune this button does not close the dialog. It puts the middle point back at
    // (5,8), which is why the next drag can take hold of it there again.
    click_button(d, LE_CANCEL);  // Reset: the points Flexitune began with
    EXPECT_TRUE(IsWindow(d));
    during.push_back(lookup_editor.y[1]);
    during.push_back(out_at_5());
    drag(at(d, 5, 8), at(d, 5, 6));
    click_button(d, LE_OK);
  });
  EXPECT_EQ(result, 1);
  // The values are gathered inside the lambda; if it was left early, the indexes below would run
  // past the end.
  ASSERT_EQ(during.size(), 3u);
  EXPECT_NEAR(during[0], 2.0f, 0.2f) << "the re-run followed the drag";
  EXPECT_EQ(during[1], 8.0f);
  EXPECT_EQ(during[2], 8.0f);
  EXPECT_NEAR(out_at_5(), 6.0f, 0.2f);
  EXPECT_EQ(model_points_y(), (std::vector<float>{0, 8, 10}));
}

TEST_F(LookupEditor, PrintingGivesOnePage) {
  delvo_test::scoped_registry registry;
  delvo_test::temp_dir prints;
  plat_profile_write("win.ini", "Printing", "Folder", prints.path());
  plat_profile_write("win.ini", "Printing", "Resolution", "75");
  plat_printers();
  // Emptied just before printing, so the log can be compared as a whole and a second page or
  // document would show up.
  plat_clear_recording_printer_log();
  set_chosen_printer(PLAT_RECORDING_PRINTER);
  edit("tab", [&](HWND d) {
    click_button(d, LE_PRINT);
    click_button(d, LE_OK);
  });
  set_chosen_printer(nullptr);
  const std::vector<std::string> expected = {"StartDoc Trevik", "StartPage 1", "EndPage 1", "EndDoc"};
  EXPECT_EQ(plat_recording_printer_log(), expected);
}

TEST_F(LookupEditor, TheChangeDialogListsTheLookupsAndOpensTheEditor) {
  LRESULT lines = 0;
  // The blank in "Lookup *" matters: it matches the editor's title "Lookup tab" but not the list
  // dialog's "Lookups", so each dialog gets its own rule. The shorter pattern in `edit` would
  // match both.
  plat_responder_add(rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) { click_button(d, LE_OK); })}, u"Lookup *"));
  plat_responder_add(rule(PLAT_UI_DIALOG, {delvo_test::run([&](HWND d) {
                                             lines = SendDlgItemMessageW(d, 1533, LB_GETCOUNT, 0, 0);
                                             // LB_SETCURSEL sends the dialog no notification, so
                                             // the choice takes effect only with the IDOK that
                                             // follows. IDCANCEL then closes the list.
                                             SendDlgItemMessageW(d, 1533, LB_SETCURSEL, 0, 0);
                                             SendMessageW(d, WM_COMMAND, IDOK, 0);
                                             SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                                           })},
                          u"Lookups"));
  EXPECT_EQ(open_lookup_change_dialog(0), 0);
  EXPECT_EQ(lines, 1);
  bool editor = false;
  // Looks for the editor's own template with result 1, since the log also holds the list dialog;
  // `|=` keeps a match found earlier.
  for (const plat_ui_event& e : plat_responder_log()) editor |= e.template_id == 175 && e.result == 1;
  EXPECT_TRUE(editor) << "the editor opened for the chosen line and closed with OK";
}

}  // namespace
