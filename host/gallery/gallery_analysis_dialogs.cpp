// The analysis dialogs in the gallery, over the sample model: the run data
// export dialog on the sample's run, the variable chooser, the sensitivity
// dialog with two parameter lines and a triangular distribution in its
// fields, and the save-list dialog with three variables.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/export_dialog.h"
#include "engine/windows/sensitivity_dialogs.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/variable_chooser.h"
#include "engine/windows/window_classes.h"
#include "host/gallery/gallery_scenes.h"
#include "platform/win32/controls.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"

namespace {

constexpr int TEMPLATE_EXPORT = 157, TEMPLATE_CHOOSER = 244, TEMPLATE_SENSITIVITY = 251, TEMPLATE_SAVE_LIST = 196;

// Checks what each dialog below needs, in order: the sample model, the language file, then the
// window classes. The last two are skipped when already in place, so every scene can call this
// first. Trevik_longlist stands for the whole set of classes: once it is known,
// register_window_classes is not called again.
bool ready() {
  if (!gallery_sample_loaded()) return false;
  if (!lang_file_loaded() && lang_file_load(0, nullptr) != 1) return false;
  WNDCLASSW wc{};
  return GetClassInfoW(nullptr, u"Trevik_longlist", &wc) || register_window_classes() == 1;
}

// A file of the gallery's own in the system's temporary folder.
std::string gallery_file(const char* name, const char* text) {
  std::error_code error;
  const std::filesystem::path folder = gallery_temp_folder("dialogs");
  std::filesystem::create_directories(folder, error);
  const std::string path = (folder / name).string();
  // Binary mode keeps each "\n" a single byte. The unnamed stream closes at the end of this
  // statement, so the file is complete before its path is handed on.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Makes the dialog, lets `fill` put what the picture shows, and takes its
// picture.
template <class Fill>
cairo_surface_t* picture(int index, DLGPROC proc, Fill fill) {
  // Stays null when the dialog cannot be made, and the caller then gets a null picture without
  // `fill` having run. `fill` comes after creation, so its texts replace whatever the dialog
  // procedure put in the same fields at the start.
  HWND dialog = nullptr;
  lang_dialog_create(index, proc, nullptr, &dialog, 0);
  if (!dialog) return nullptr;
  fill(dialog);
  return gallery_dialog_picture(dialog);
}

void set(HWND dialog, int id, const char* text) { utf8_set_dlg_item_text(dialog, id, text); }

}  // namespace

cairo_surface_t* gallery_export_dialog_image() {
  if (!ready()) return nullptr;
  export_dialog_prepare("population.qdf", 5);  // CSV
  return picture(TEMPLATE_EXPORT, ds_exp_proc, [](HWND dialog) {
    set(dialog, 508, "population.lst");
    set(dialog, 499, "1");
  });
}

cairo_surface_t* gallery_variable_chooser_image() {
  if (!ready()) return nullptr;
  // This state is a global that outlives the dialog. It is cleared before, so nothing left from
  // earlier use shows in the picture, and again after, so the picture leaves nothing behind.
  variable_dialog = variable_dialog_state{};
  cairo_surface_t* image = picture(TEMPLATE_CHOOSER, variable_proc, [](HWND) {});
  variable_dialog = variable_dialog_state{};
  return image;
}

cairo_surface_t* gallery_sensitivity_dialog_image() {
  if (!ready()) return nullptr;
  sensitivity_dialog = sensitivity_dialog_state{};
  // The state gets the full path, while field 1142 shows just the bare name, so the picture does
  // not depend on where the temporary folder is.
  sensitivity_dialog.file = gallery_file("population.qsc",
                                         "200,L,1234,,0\n"
                                         "birth rate=RANDOM_UNIFORM(0.02,0.06)\n"
                                         "normal life expectancy=RANDOM_NORMAL(50,90,70,8)\n");
  cairo_surface_t* image = picture(TEMPLATE_SENSITIVITY, sens_list_proc, [](HWND dialog) {
    set(dialog, 1142, "population.qsc");
    set(dialog, 1152, "initial population");
    SendDlgItemMessageW(dialog, 1138, CB_SETCURSEL, 8, 0);  // RANDOM_TRIANGULAR
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE a user's choice would cause is
    // sent by hand. It goes before the arguments are filled in, so a change the handler makes to
    // those fields cannot overwrite them.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1138, CBN_SELCHANGE), LPARAM(GetDlgItem(dialog, 1138)));
    const char* arguments[] = {"500", "1500", "500", "1000", "1500"};
    // The five fields have consecutive ids: 500 goes into 1156 and the last 1500 into 1160.
    for (int k = 0; k < 5; ++k) set(dialog, 1156 + k, arguments[k]);
  });
  sensitivity_dialog = sensitivity_dialog_state{};
  return image;
}

cairo_surface_t* gallery_save_list_dialog_image() {
  if (!ready()) return nullptr;
  // The save-list dialog shares its state object with the sensitivity dialog, hence the same
  // clearing on both sides.
  sensitivity_dialog = sensitivity_dialog_state{};
  sensitivity_dialog.file = gallery_file("population.lst", "Population\nbirths\ndeaths\n");
  cairo_surface_t* image = picture(TEMPLATE_SAVE_LIST, save_list_proc, [](HWND dialog) {
    set(dialog, 1085, "population.lst");
    set(dialog, 1089, "life expectancy");
  });
  sensitivity_dialog = sensitivity_dialog_state{};
  return image;
}
