// The plug-in as the real main library loads it: libDelvoU.so opened as a
// host opens it, with the real core and engine, a model made by the model
// builder, and libAnimkitU.so beside it. Its objects read a run's values
// through the main library's requests and load pictures through the main
// library's exports, bound back by name. Nothing stands in for any part.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "anim/kinds/shaped_bar.h"
#include "common/anim_base.h"
#include "common/control_records.h"
#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/loader.h"
#include "platform/win32/palette.h"
#include "tests/support/golden_image.h"
#include "tests/support/platform_scope.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using init_fn = int (*)(CWinApp*, int, int);
using open_fn = int (*)(const char16_t*, int, int, int);
using command_fn = int (*)(int, intptr_t, void*);
using menu_fn = int (*)(COMMAND*);

// A stock that grows by one a month from 0 over ten months: its value at
// each saved month is the month itself.
constexpr char MODEL_TEXT[] =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 0) ~ widgets ~ |\n"
    "inflow = rate ~ widgets/Month ~ |\n"
    "rate = 1 ~ widgets/Month ~ |\n"
    "INITIAL TIME = 0 ~ Month ~ |\n"
    "FINAL TIME = 10 ~ Month ~ |\n"
    "TIME STEP = 0.5 ~ Month ~ |\n"
    "SAVEPER = 1 ~ Month ~ |\n";

class host_app : public CWinApp {
 public:
  host_app() : CWinApp(u"animkit-library-test") {}
};

std::string bin_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

// A picture file of `width` x `height` at `bits` a pixel (24, or 8 with
// the colour table `colours`, 0x00RRGGBB each), the bytes of pixel x of row
// `row` (counted from the bottom, as the file stores them) from `pixel`.
std::string bitmap_file(int width, int height, int bits, const std::vector<uint32_t>& colours,
                        const std::function<std::string(int, int)>& pixel) {
  std::string b = "BM";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
  };
  const int stride = (width * bits / 8 + 3) / 4 * 4;
  const uint32_t offset = uint32_t(54 + 4 * colours.size());
  u32(uint32_t(offset + stride * height));
  u32(0);
  u32(offset);
  u32(40);
  u32(uint32_t(width));
  u32(uint32_t(height));
  u16(1);
  u16(uint16_t(bits));
  for (int i = 0; i < 4; ++i) u32(0);
  u32(uint32_t(colours.size()));
  u32(0);
  for (uint32_t c : colours) u32(c);  // blue, green, red, 0
  for (int row = height - 1; row >= 0; --row) {
    std::string line;
    for (int x = 0; x < width; ++x) line += pixel(x, row);
    line.resize(size_t(stride), '\0');
    b += line;
  }
  return b;
}

// 24 bits a pixel: a black diamond on white.
std::string diamond_bitmap(int width, int height) {
  return bitmap_file(width, height, 24, {}, [&](int x, int row) {
    const double dx = std::abs(x + 0.5 - width / 2.0) / (width / 2.0);
    const double dy = std::abs(row + 0.5 - height / 2.0) / (height / 2.0);
    return std::string(3, dx + dy <= 1.0 ? '\0' : '\xFF');
  });
}

// 8 bits a pixel with the colour table `colours`: pixel (x, row) takes
// entry (x + row) modulo their number.
std::string indexed_bitmap(int width, int height, const std::vector<uint32_t>& colours) {
  return bitmap_file(width, height, 8, colours,
                     [&](int x, int row) { return std::string(1, char((x + row) % int(colours.size()))); });
}

class AnimkitLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    const std::string builder = bin_folder() + "model-builder";
    if (!fs::exists(builder)) GTEST_SKIP() << "the model builder is not built";
    dir.write("widgets.mdl", MODEL_TEXT);
    const std::string build = "\"" + builder + "\" \"" + dir.file("widgets.mdl") + "\" \"" +
                              dir.file("widgets.qmf") + "\" > \"" + dir.file("builder.txt") + "\" 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << dir.read("builder.txt");
    project = dir.file("project/");
    delvo_test::sample_project spec;
    spec.model_stem = "widgets";
    spec.start_screen = false;
    ASSERT_TRUE(delvo_test::write_sample_project(project, dir.file("widgets.qmf"), spec));
    fs::create_directories(project + "IMAGES");
    dir.write("project/IMAGES/diamond.bmp", diamond_bitmap(40, 24));

    lib = LoadLibraryW(u"DelvoU.dll");
    ASSERT_TRUE(lib != nullptr);
    auto init = reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init"));
    open = reinterpret_cast<open_fn>(GetProcAddress(lib, "Dll_OpenFile"));
    command = reinterpret_cast<command_fn>(GetProcAddress(lib, "CommandProc"));
    menu = reinterpret_cast<menu_fn>(GetProcAddress(lib, "Dll_DoMenuCommand"));
    ASSERT_TRUE(init && open && command && menu);
    frame.CreateEx(0, AfxRegisterWndClass(0), u"Delvo", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr);
    app.m_pMainWnd = &frame;
    ASSERT_EQ(init(&app, 5, 0), 1);
    // The plug-in the main library loaded at its start-up (this takes one
    // more reference to the same module).
    plugin = LoadLibraryW(u"AnimkitU.dll");
    ASSERT_TRUE(plugin != nullptr);
    create = reinterpret_cast<anim_create_fn>(GetProcAddress(plugin, "ANIM_Dll_CreateAnimation"));
    ASSERT_TRUE(create != nullptr);
  }

  void TearDown() override {
    if (command) command(101, 0, nullptr);
    if (plugin) FreeLibrary(plugin);
    app.m_pMainWnd = nullptr;
    if (frame.GetSafeHwnd()) frame.DestroyWindow();
    if (lib) FreeLibrary(lib);
  }

  int run(int type, const char16_t* text) {
    COMMAND c;
    c.Type = type;
    c.nSubType = 0;
    c.strCmd = text;
    return menu(&c);
  }

  // The project opened and its model run once.
  void open_and_run() {
    ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
    ASSERT_EQ(run(7, u"MENU>RUN"), 1);
  }

  delvo_test::temp_dir dir;
  delvo_test::scoped_current_directory here{dir.path()};
  std::string project;
  HMODULE lib = nullptr, plugin = nullptr;
  open_fn open = nullptr;
  command_fn command = nullptr;
  menu_fn menu = nullptr;
  anim_create_fn create = nullptr;
  host_app app;
  CWnd frame;
};

struct release_anim {
  void operator()(CAnimBase* a) const {
    if (a) a->Release();
  }
};
using anim_ptr = std::unique_ptr<CAnimBase, release_anim>;

// The value of a run at a display time, read by a Meter of the plug-in from
// the run the engine just made: the value at the last saved time not after
// the display time; before the first saved time the value passed in.
TEST_F(AnimkitLibrary, ARunsValueAtTheDisplayTimeComesFromTheEngine) {
  open_and_run();
  struct row {
    int use_run, from_engine, choice;
    float display_time;
    float shown;
  } rows[] = {
      {1, 0, 2, 1.5f, 1},  {1, 0, 2, 3.0f, 3},   {1, 0, 2, 10.0f, 10}, {1, 0, 2, 12.0f, 10},
      {1, 0, 2, -1.0f, -7}, {1, 1, 0, 99.0f, 0}, {1, 1, 1, 99.0f, 10}, {1, 1, 7, 99.0f, 0},
      {0, 0, 2, 4.5f, -7},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.display_time) + " choice " + std::to_string(r.choice));
    anim_ptr meter(create(u"Meter"));
    ASSERT_NE(meter, nullptr);
    meter->m_bUseRunValue = r.use_run;
    meter->m_bTimeFromEngine = r.from_engine;
    meter->m_nTimeChoice = r.choice;
    meter->m_fDisplayTime = r.display_time;
    CString name = u"stock";
    meter->SetValue(-7.0f, &name);
    EXPECT_EQ(meter->m_fCurrent, r.shown);
    // Each lookup remembers the name it was asked for.
    EXPECT_EQ(meter->GetVariableName(), r.use_run ? &name : nullptr);
    // The engine's time replaces the one stored.
    if (r.from_engine) {
      EXPECT_EQ(meter->m_fDisplayTime, r.choice == 1 ? 10.0f : 0.0f);
    }
  }
  // A variable the run does not hold leaves the value passed in.
  anim_ptr meter(create(u"Meter"));
  meter->m_bUseRunValue = 1;
  meter->m_bTimeFromEngine = 0;
  meter->m_fDisplayTime = 3;
  CString other = u"no such variable";
  meter->SetValue(-7.0f, &other);
  EXPECT_EQ(meter->m_fCurrent, -7.0f);
}

// What the animation control reads is a variable by its name: a name with
// an expression after it names nothing (it used to give the first name's
// own value, so a meter of "stock/100" showed the stock itself).
TEST_F(AnimkitLibrary, AControlsVariableIsANameAndNotTheFirstNameOfAnExpression) {
  open_and_run();
  struct row {
    const char16_t* name;
    int result;
    float value;
  } rows[] = {{u"stock", 1, 10}, {u"stock ", 1, 10}, {u"stock/100", 0, 0}, {u"stock + 1", 0, 0}};
  for (const row& r : rows) {
    DELVOVALUE record;
    record.strName = r.name;
    EXPECT_EQ(command(107, reinterpret_cast<intptr_t>(&record), nullptr), r.result) << CString(r.name).ToUtf8();
    if (r.result == 1) {
      EXPECT_EQ(record.fValue, r.value);
    }
  }
}

// The shaped bar's picture is loaded by the main library (its exported
// picture loader, bound by name), found in the project's images folder: the
// shape then gives the size and is filled to the value.
TEST_F(AnimkitLibrary, AShapedBarsPictureComesThroughTheMainLibrary) {
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  anim_ptr bar(create(u"Custom Shaped Bar"));
  ASSERT_NE(bar, nullptr);
  auto* shaped = static_cast<CSuperProgressCtrl*>(bar.get());
  int w = 0, h = 0;
  bar->GetSize(&w, &h);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 50);
  shaped->m_strPictureName = shaped->m_strPicturePath = u"diamond.bmp";
  shaped->m_crBackground = RGB(210, 210, 210);
  shaped->m_bRebuild = 1;

  const int width = 40, height = 24, gap = 4;
  HDC screen = GetDC(nullptr);
  HBITMAP both = CreateCompatibleBitmap(screen, 2 * width + gap, height);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, both);
  RECT all{0, 0, 2 * width + gap, height};
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  const float values[2] = {50, 150};
  for (int i = 0; i < 2; ++i) {
    CString name = u"Value";
    bar->SetValue(values[i], &name);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), u"Animation", WS_POPUP, CRect(0, 0, width, height), nullptr,
                              0));
    HBITMAP one = CreateCompatibleBitmap(dc, width, height);
    HDC into = CreateCompatibleDC(dc);
    HGDIOBJ o = SelectObject(into, one);
    CDC target;
    target.Attach(into);
    bar->Draw(&target, &host);
    target.Detach();
    BitBlt(dc, i * (width + gap), 0, width, height, into, 0, 0, SRCCOPY);
    SelectObject(into, o);
    DeleteDC(into);
    DeleteObject(one);
    host.DestroyWindow();
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  bar->GetSize(&w, &h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 24);
  EXPECT_TRUE(delvo_test::matches_golden(both, "anim_custom_shaped_bar"));
  DeleteObject(both);
}

// A kind's picture comes through the main library (which makes every
// picture a bitmap of 32 bits a pixel) with the halftone palette. A new
// picture frees the one before; a file that is no picture leaves none, and
// the bar then paints nothing and keeps the size of having none.
TEST_F(AnimkitLibrary, APicturesPaletteFollowsItsDepth) {
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  const std::vector<uint32_t> colours{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  dir.write("project/IMAGES/four.bmp", indexed_bitmap(8, 6, colours));
  dir.write("project/IMAGES/damaged.bmp", "BM this is no picture at all");
  auto entries_of = [](HPALETTE palette) {
    std::vector<uint32_t> out(GetPaletteEntries(palette, 0, 0, nullptr));
    std::vector<PALETTEENTRY> read(out.size());
    GetPaletteEntries(palette, 0, UINT(read.size()), read.data());
    for (size_t i = 0; i < read.size(); ++i)
      out[i] = uint32_t(read[i].peRed) << 16 | uint32_t(read[i].peGreen) << 8 | read[i].peBlue;
    return out;
  };
  HPALETTE halftone = CreateHalftonePalette(nullptr);
  const std::vector<uint32_t> halftone_entries = entries_of(halftone);
  DeleteObject(halftone);
  ASSERT_EQ(halftone_entries.size(), 256u);

  anim_ptr bar(create(u"Custom Shaped Bar"));
  ASSERT_NE(bar, nullptr);
  auto* shaped = static_cast<CSuperProgressCtrl*>(bar.get());
  shaped->m_crBackground = RGB(210, 210, 210);
  const struct {
    const char16_t* file;
    std::vector<uint32_t> palette;  // empty: none
    int width, height;
  } rows[] = {
      {u"diamond.bmp", halftone_entries, 40, 24},
      {u"damaged.bmp", {}, 50, 50},
      {u"four.bmp", halftone_entries, 8, 6},
  };
  HBITMAP before = nullptr;
  for (const auto& r : rows) {
    SCOPED_TRACE(plat_utf16_to_utf8(r.file));
    shaped->m_strPictureName = shaped->m_strPicturePath = r.file;
    shaped->m_bRebuild = 1;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), u"Animation", WS_POPUP, CRect(0, 0, 40, 24), nullptr, 0));
    HDC screen = GetDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(screen, 40, 24);
    HDC into = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(into, target);
    RECT all{0, 0, 40, 24};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(into, &all, grey);
    DeleteObject(grey);
    CDC dc;
    dc.Attach(into);
    bar->Draw(&dc, &host);
    dc.Detach();
    EXPECT_EQ(entries_of(shaped->m_picture.m_palette), r.palette);
    int w = 0, h = 0;
    bar->GetSize(&w, &h);
    EXPECT_EQ(w, r.width);
    EXPECT_EQ(h, r.height);
    if (before) {  // the picture before was freed
      EXPECT_EQ(GetObjectType(before), 0u);
    }
    before = shaped->m_hPicture;
    if (r.palette.empty()) {
      EXPECT_EQ(before, nullptr);
      int painted = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) painted += GetPixel(into, x, y) != RGB(128, 128, 128);
      EXPECT_EQ(painted, 0);
    }
    SelectObject(into, old);
    DeleteDC(into);
    DeleteObject(target);
    host.DestroyWindow();
  }
}

}  // namespace
