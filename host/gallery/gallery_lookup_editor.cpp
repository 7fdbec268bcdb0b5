// The lookup editor in the gallery: its dialog made from the language file's
// template over a lookup of six points with a reference curve behind them,
// a range narrower than the points and a comment in three parts.
#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/lookup_editor.h"
#include "engine/windows/lookup_editor_state.h"
#include "engine/windows/window_classes.h"
#include "host/gallery/gallery_scenes.h"
#include "platform/win32/gdi_text.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"

namespace {

constexpr int TEMPLATE_LOOKUP_EDITOR = 175;
constexpr int32_t GALLERY_GRID = 4;

void fill_editor() {
  reset_lookup_editor();
  lookup_editor_state& e = lookup_editor;
  const LONG units = GetDialogBaseUnits();
  e.margin_h = LOWORD(units);
  e.margin_v = HIWORD(units) / 2;
  e.name = "effect of price on demand";
  e.comment[0] = "Demand relative to its normal value";
  e.comment[1] = "as the price rises";
  e.units = "Dmnl";
  e.x = {0, 0.5f, 1, 1.5f, 2, 3};
  e.y = {1.6f, 1.3f, 1, 0.7f, 0.5f, 0.2f};
  e.ref_x = {0, 3};
  e.ref_y = {1.5f, 0};
  e.x_min = 0;
  e.x_max = 2.5f;  // the last point lies outside: its segment is clipped
  e.y_min = 0;
  e.y_max = 2;
}

}  // namespace

cairo_surface_t* gallery_lookup_editor_image() {
  if (!lang_file_loaded() && lang_file_load(0, nullptr) != 1) return nullptr;
  // The dialog fits itself to the engine's default dialog font, whether or
  // not an earlier scene started the engine.
  set_default_fonts();
  WNDCLASSW wc{};
  if (!GetClassInfoW(nullptr, u"Trevik_lookup", &wc) && register_window_classes() != 1) return nullptr;
  // The grid as the engine's defaults draw it, whatever an earlier scene set.
  const int32_t divisions[2] = {engine_settings.graph_div[0], engine_settings.graph_div[1]};
  engine_settings.graph_div[0] = engine_settings.graph_div[1] = GALLERY_GRID;
  fill_editor();
  HWND dialog = nullptr;
  lang_dialog_create(TEMPLATE_LOOKUP_EDITOR, lookup_ed_proc, nullptr, &dialog, 0);
  if (!dialog) {
    engine_settings.graph_div[0] = divisions[0];
    engine_settings.graph_div[1] = divisions[1];
    return nullptr;
  }
  cairo_surface_t* image = gallery_dialog_picture(dialog);
  reset_lookup_editor();
  engine_settings.graph_div[0] = divisions[0];
  engine_settings.graph_div[1] = divisions[1];
  return image;
}
