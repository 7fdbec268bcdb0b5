// The print options dialog in the gallery: made from the language file's
// template over the engine's default print settings, with the custom size
// chosen so its fields show enabled.
#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/print_options_dialog.h"
#include "engine/windows/window_classes.h"
#include "host/gallery/gallery_scenes.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"

namespace {

constexpr int TEMPLATE_PRINT_OPTIONS = 186;

}  // namespace

cairo_surface_t* gallery_print_options_image() {
  if (!lang_file_loaded() && lang_file_load(0, nullptr) != 1) return nullptr;
  // The dialog fits itself to the engine's default dialog font, whether or
  // not an earlier scene started the engine.
  set_default_fonts();
  WNDCLASSW wc{};
  if (!GetClassInfoW(nullptr, u"Trevik_font", &wc) && register_window_classes() != 1) return nullptr;
  const uint8_t size_bits = engine_settings.size_options[2];
  engine_settings.size_options[2] = 1;  // custom size, fixed width
  HWND dialog = nullptr;
  lang_dialog_create(TEMPLATE_PRINT_OPTIONS, print_options_proc, nullptr, &dialog, 0);
  engine_settings.size_options[2] = size_bits;
  return gallery_dialog_picture(dialog);
}
