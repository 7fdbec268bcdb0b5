// The change dialogs and the run selection dialog in the gallery, over the
// bundled sample model after its run: the constants with their working
// values, the lookups, and the folder's run files beside the displayed run.
#include <filesystem>
#include <system_error>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/text_paths.h"
#include "engine/windows/constant_change_dialog.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/lookup_editor.h"
#include "engine/windows/run_selection_dialog.h"
#include "host/gallery/gallery_scenes.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"

namespace {

constexpr int TEMPLATE_LOOKUP_CHANGE = 230;
constexpr int TEMPLATE_RUNS = 159;

}  // namespace

cairo_surface_t* gallery_constant_change_image() {
  if (!gallery_sample_loaded()) return nullptr;
  return gallery_dialog_picture(create_constant_change_dialog(1, 0, nullptr));
}

cairo_surface_t* gallery_lookup_change_image() {
  if (!gallery_sample_loaded()) return nullptr;
  HWND dialog = nullptr;
  lang_dialog_create(TEMPLATE_LOOKUP_CHANGE, tab_change_proc, nullptr, &dialog, 0);
  return gallery_dialog_picture(dialog);
}

cairo_surface_t* gallery_run_selection_image() {
  if (!gallery_sample_loaded()) return nullptr;
  // The dialog lists the run files of the current folder: the sample run's
  // folder, with two more runs beside the displayed one.
  std::error_code error;
  const std::filesystem::path folder = gallery_sample_folder();
  for (const char* copy : {"high birth rate.qdf", "low birth rate.qdf"})
    std::filesystem::copy_file(folder / "population.qdf", folder / copy,
                               std::filesystem::copy_options::overwrite_existing, error);
  const char* current = current_directory();
  const std::string was = current ? current : "";
  if (change_directory(folder.string().c_str()) != 0) return nullptr;
  HWND dialog = nullptr;
  lang_dialog_create(TEMPLATE_RUNS, runs_sel_proc, nullptr, &dialog, 0);
  cairo_surface_t* image = gallery_dialog_picture(dialog);
  if (!was.empty()) change_directory(was.c_str());
  return image;
}
