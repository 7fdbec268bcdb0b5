// The do-nothing window procedure under the names of the full window set, so
// that hosts built against all of the engine's windows can bind every name.
#include "engine/simulation/export_text.h"
#include "engine/windows/window_classes.h"

// Gives a host one real exported function per listed name, all of them ending in the same
// null_proc call. The list holds only names and takes the macro to apply as its parameter X; the
// generator below it supplies the function body, and a single use of the two together defines the
// functions. A name goes in once: a duplicate would define the same function twice, and so would a
// procedure of that name and signature written elsewhere in the library. The spelling is what a
// host binds by, so changing a letter here removes the entry it looks for. Each line but the last
// needs its closing backslash, or the list ends early.
#define NULL_PROC_EXPORT_NAMES(X) \
  X(anytool_opt_proc)             \
  X(bar_opt_proc)                 \
  X(bottom_proc)                  \
  X(cgraph_proc)                  \
  X(colorcircle_proc)             \
  X(colorset_proc)                \
  X(commonset_proc)               \
  X(constraint_proc)              \
  X(container_proc)               \
  X(control_proc)                 \
  X(custom_proc)                  \
  X(dialogwrapper_proc)           \
  X(doc_opt_proc)                 \
  X(edit_opt_proc)                \
  X(editor_proc)                  \
  X(editwrapper_proc)             \
  X(fontset_proc)                 \
  X(fsinput_control_proc)         \
  X(game_proc)                    \
  X(gantt_opt_proc)               \
  X(global_options_proc)          \
  X(globals_proc)                 \
  X(graph_opt_proc)               \
  X(graphicopt_proc)              \
  X(guage_proc)                   \
  X(liltable_proc)                \
  X(modelinfo_container_proc)     \
  X(new_model_proc)               \
  X(opt_list_proc)                \
  X(optimize_container_proc)      \
  X(options_options_proc)         \
  X(outline_opt_proc)             \
  X(parent_proc)                  \
  X(pay_list_proc)                \
  X(publish_dlgproc)              \
  X(qslider_proc)                 \
  X(reformat_options_proc)        \
  X(run_cntr_proc)                \
  X(runs_comp_opt_proc)           \
  X(scale_proc)                   \
  X(scaling_proc)                 \
  X(sens_opt_proc)                \
  X(sensexp_dialog_proc)          \
  X(seq_proc)                     \
  X(setsub_proc)                  \
  X(sketch_pacman_proc)           \
  X(sketch_paste_proc)            \
  X(sketchset_proc)               \
  X(sketchshape_proc)             \
  X(skt_simcont_proc)             \
  X(sktarrow_proc)                \
  X(sktscale_proc)                \
  X(skttool_opt_proc)             \
  X(sktword_proc)                 \
  X(sldcnt_proc)                  \
  X(startset_proc)                \
  X(stats_opt_proc)               \
  X(stcom_proc)                   \
  X(strip_opt_proc)               \
  X(subscript_proc)               \
  X(subseq_proc)                  \
  X(table_opt_proc)               \
  X(tools_proc)                   \
  X(toolset_active_proc)          \
  X(toolset_choice_proc)          \
  X(toolwrapper_proc)             \
  X(tree_opt_proc)                \
  X(ts_setup_proc)                \
  X(unitset_proc)                 \
  X(user_proc)                    \
  X(tbutton_proc)                 \
  X(trvapp_command_proc)          \
  X(trvapp_control_proc)          \
  X(trvapp_screen_proc)           \
  X(tslider_proc)                 \
  X(ttoolbar_proc)

// X(seq_proc), for example, becomes an exported function seq_proc that hands its four arguments to
// null_proc unchanged and returns its result. The body ends with its own brace, so the list needs
// no separators between names.
#define NULL_PROC_EXPORT(name)                                                        \
  DELVO_EXPORT LRESULT name(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) { \
    return null_proc(hwnd, message, wparam, lparam);                                  \
  }
// The generator's name is passed without arguments, so it is expanded only once the list has put
// it in place of X. All the definitions land on this one source line, which is where a compiler
// error about any of them points.
NULL_PROC_EXPORT_NAMES(NULL_PROC_EXPORT)
#undef NULL_PROC_EXPORT
