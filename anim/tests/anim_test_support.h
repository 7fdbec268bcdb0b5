#pragma once
// What the plug-in's tests share: a request function answering as the main
// library would (from tables the test fills), records built by hand field
// by field, and a kind drawn into a small bitmap through a real window.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/animkit_app.h"
#include "common/anim_base.h"
#include "platform/framework/afxwin.h"

namespace anim_test {

// An object of the plug-in, released as its control releases it.
struct release_anim {
  void operator()(CAnimBase* a) const {
    if (a) a->Release();
  }
};
using anim_ptr = std::unique_ptr<CAnimBase, release_anim>;

// The main library as the plug-in's requests see it: parameters by name
// (code 107), loaded runs (109/5) with one series each (109/2), the engine's
// three times (109/20, unanswered while `engine` is false) and the
// parameter list (103/5).
struct fake_main {
  std::map<std::u16string, float> parameters;
  std::vector<std::u16string> runs;
  std::vector<float> times, values;
  bool engine = false;
  float engine_times[3] = {0, 0, 0};
  std::vector<std::u16string> parameter_list;
  std::vector<std::u16string> requested_runs;  // run files asked for
  std::function<int(int, intptr_t, void*)> other;
};

// Installs `main` as the request function of a plug-in application for the
// object's life.
class scoped_main {
 public:
  explicit scoped_main(fake_main* main);
  ~scoped_main();
  CAnimkitApp app;
};

// Bytes written by hand: the forms of the class archive.
struct record {
  std::vector<uint8_t> bytes;
  record& i32(int32_t v);
  record& i16(int16_t v);
  record& u8(uint8_t v);
  record& f32(float v);
  record& f64(double v);
  record& str(const std::u16string& s);
  // The base record: version, use run value, time from engine, display
  // time, time choice.
  record& base(int32_t use, int32_t from_engine, float time, int32_t choice, int32_t version = 1);
};

// The object's record as Serialize writes it.
std::vector<uint8_t> Store(CAnimBase* anim);
// Reads `bytes` into `anim`; false when the archive refused them (the
// archive's exception), and `whole` says whether every byte was read.
bool Load(CAnimBase* anim, const std::vector<uint8_t>& bytes, bool* whole = nullptr);

// A window of `width` x `height` and a bitmap the same size the kind draws
// into, as its control's paint handler would; null when drawing failed.
HBITMAP DrawKind(CAnimBase* anim, int width, int height);
// Two drawings side by side (the same object at `first` then `second`), with
// a grey column between them: the picture a golden holds.
HBITMAP DrawAtTwoValues(CAnimBase* anim, int width, int height, float first, float second);

}  // namespace anim_test

namespace anim_test {
// The control `id` anywhere under `root` (a sheet's pages included).
HWND FindItem(HWND root, int id);
// As a user's hands on the sheet: text typed over control `id` of the shown
// page,
void SetItemText(HWND sheet, int id, const char16_t* text);
// a click on button `id` of the shown page (or of the sheet),
void Click(HWND sheet, int id);
// and page `index` shown by a click on its tab.
void ShowPage(HWND sheet, int index);
}  // namespace anim_test
