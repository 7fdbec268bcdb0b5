// The sensitivity dialog: the header of a control file (count, sampling,
// seed, data file, warnings) and its parameter lines, built from fields.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_db.h"
#include "engine/simulation/command_values.h"
#include "engine/windows/dialog_fit.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/file_dialog.h"
#include "engine/windows/long_list.h"
#include "engine/windows/sensitivity_dialog_support.h"
#include "engine/windows/sensitivity_dialogs.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/variable_chooser.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"

// Moves a sensitivity control file between disk and dialog fields. load_sensitivity_dialog splits
// the file into header fields and list lines, and write_sensitivity_control joins them again in
// the same order. A parameter passes between the list and the entry fields through sens_param_line
// and line_to_fields, which must agree on the line's form. The shared state holds the file name,
// the wizard page (0 when the dialog runs alone) and two marks: bit 1 for a name that was not
// loaded from a given path, bit 2 for a changed list.
sensitivity_dialog_state sensitivity_dialog;

namespace {

using namespace sens_dialog;

// The wizard makes its first page from this same template number, so the two constants must stay
// equal.
constexpr int TEMPLATE_SENSITIVITY = 251;
enum : int {
  ID_ADD = 1134, ID_VALUE = 1135, ID_NEW = 1136, ID_DELETE = 1137, ID_DISTRIBUTION = 1138, ID_DATA_FILE = 1139,
  ID_BROWSE_DATA = 1140, ID_FILE_SAMPLING = 1141, ID_CONTROL_FILE = 1142, ID_GRID = 1143, ID_LATIN = 1144,
  ID_LIST = 1145, ID_EDIT = 1146, ID_MULTIVARIATE = 1147, ID_OPEN = 1148, ID_SEED = 1149, ID_COUNT = 1150,
  ID_COUNT_LABEL = 1151, ID_CONSTANT = 1152, ID_CHOOSE = 1153, ID_WARNINGS = 1154, ID_UNIVARIATE = 1155,
  ID_ARGUMENT_1 = 1156, ID_LABEL_3 = 1164,
};
constexpr int MSG_PENDING = 1274, MSG_NO_NAME = 1275, MSG_POINTS = 1278, MSG_SIMULATIONS = 1279,
              MSG_DISCARD = 1280, MSG_OPEN_TITLE = 1281, MSG_INCOMPLETE = 1282, MSG_CHOOSE_TITLE = 1283,
              MSG_DATA_TITLE = 1284;
constexpr int CONSTANT_FILTER = 5;  // the chooser's Constant row

// The distributions in the order of the list; the labels of arguments 3 to
// 6 are fixed texts or message numbers (0 none).
struct distribution_labels {
  // The name serves as the combo box text, as the function name written in a line and as the key
  // select_distribution compares exactly.
  const char* name;
  // Entry k belongs to argument k + 3, and a fixed text wins over a message number. The labels
  // must run without a gap: sens_param_line skips an unlabelled argument, while line_to_fields
  // fills the fields by comma position, so a gap would shift the later arguments when a line is
  // edited.
  const char* fixed[4];
  int message[4];
};
const distribution_labels DISTRIBUTIONS[] = {
    {"RANDOM_BETA", {"Alpha", "Beta", nullptr, nullptr}, {0, 0, 1238, 1239}},
    {"RANDOM_BINOMIAL", {}, {1240, 1241, 1238, 1239}},
    {"RANDOM_EXPONENTIAL", {}, {1238, 1239, 0, 0}},
    {"RANDOM_GAMMA", {}, {1242, 1238, 1239, 0}},
    {"RANDOM_LOOKUP", {"Lookup", nullptr, nullptr, nullptr}, {0, 1238, 1239, 0}},
    {"RANDOM_NEGATIVE_BINOMIAL", {}, {1240, 1243, 1238, 1239}},
    {"RANDOM_NORMAL", {}, {1244, 1245, 0, 0}},
    {"RANDOM_POISSON", {}, {1244, 1238, 1239, 0}},
    {"RANDOM_TRIANGULAR", {}, {1246, 1247, 1248, 0}},
    {"RANDOM_UNIFORM", {}, {0, 0, 0, 0}},
    {"RANDOM_WEIBULL", {}, {1249, 1238, 1239, 0}},
    {"VECTOR", {}, {1250, 0, 0, 0}},
};
constexpr int DISTRIBUTION_COUNT = int(sizeof DISTRIBUTIONS / sizeof DISTRIBUTIONS[0]);
// The index of RANDOM_UNIFORM in the table above, counted from 0; it must move with that row. It
// is the fallback for no selection and for an unknown name.
constexpr int UNIFORM_ROW = 9;

// The sampling buttons and their letters.
struct sampling_button {
  int id;
  char letter;
};
constexpr sampling_button SAMPLING[] = {
    {ID_UNIVARIATE, 'U'}, {ID_LATIN, 'L'}, {ID_GRID, 'G'}, {ID_FILE_SAMPLING, 'F'}, {ID_MULTIVARIATE, 'M'}};

// Set while the dialog fills its own fields (no typed-name mark then).
bool filling = false;

const char* label_text(const distribution_labels& row, int k) {
  if (row.fixed[k]) return row.fixed[k];
  return row.message[k] ? message_text(row.message[k]) : nullptr;
}

int chosen_row(HWND dialog) {
  // The combo box is filled in table order, so its selection is used directly as the table index.
  // No selection gives CB_ERR, which is negative and falls back to the uniform row.
  const LRESULT row = SendDlgItemMessageW(dialog, ID_DISTRIBUTION, CB_GETCURSEL, 0, 0);
  return row >= 0 && row < DISTRIBUTION_COUNT ? int(row) : UNIFORM_ROW;
}

void enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Arguments 3 to 6 follow the labels of the chosen distribution.
void distribution_chosen(HWND dialog) {
  const distribution_labels& row = DISTRIBUTIONS[chosen_row(dialog)];
  for (int k = 0; k < 4; ++k) {
    const char* label = label_text(row, k);
    // The four labels and the six argument fields must have consecutive control numbers, since
    // both are addressed by adding an offset: for k = 1 the label is 1165 and the field is 1159,
    // argument 4.
    set_text(dialog, ID_LABEL_3 + k, label ? label : "");
    enable(dialog, ID_ARGUMENT_1 + 2 + k, label != nullptr);
  }
}

void select_distribution(HWND dialog, const std::string& name) {
  int row = UNIFORM_ROW;
  for (int i = 0; i < DISTRIBUTION_COUNT; ++i)
    if (name == DISTRIBUTIONS[i].name) row = i;
  SendDlgItemMessageW(dialog, ID_DISTRIBUTION, CB_SETCURSEL, WPARAM(row), 0);
  distribution_chosen(dialog);
}

void choose_sampling(HWND dialog, char letter) {
  for (const sampling_button& b : SAMPLING)
    CheckDlgButton(dialog, b.id, b.letter == letter ? BST_CHECKED : BST_UNCHECKED);
}

char sampling_letter(HWND dialog) {
  for (const sampling_button& b : SAMPLING)
    if (checked(dialog, b.id)) return b.letter;
  // With no button checked the letter is M, the same default that loading uses.
  return 'M';
}

void clear_fields(HWND dialog) {
  // Only the ID_CONTROL_FILE case reads this flag; a change of the constant's name still refreshes
  // the shown value while it is set.
  filling = true;
  set_text(dialog, ID_CONSTANT, "");
  for (int k = 0; k < 6; ++k) set_text(dialog, ID_ARGUMENT_1 + k, "");
  filling = false;
}

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  // A blank string has to leave here, because substr would throw on a start of npos. Otherwise,
  // for " a b " first is 1 and the last is 3, so three characters are kept and the inner space
  // stays.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The compiled value of a named Constant, or "--".
void show_constant_value(HWND dialog) {
  const std::string name = trimmed(text_of(dialog, ID_CONSTANT));
  std::string shown = "--";
  model_db model = current_model;
  if (model && !name.empty()) {
    const variable_slot v = resolve_reference_slot(model, name.c_str());
    const std::vector<float>& values = model_parts_of(model)->values;
    // A name that resolves to another kind, or to a slot outside the values held, keeps the "--".
    if (v.slot >= 0 && v.kind == KIND_CONSTANT && size_t(v.slot) < values.size()) {
      char text[64];
      std::snprintf(text, sizeof text, "%lg", double(values[size_t(v.slot)]));
      shown = text;
    }
  }
  set_text(dialog, ID_VALUE, shown);
}

// Puts a list line back into the fields: the name, the distribution and up
// to six arguments (commas inside square brackets stay in their argument).
void line_to_fields(HWND dialog, const std::string& line) {
  clear_fields(dialog);
  const size_t equals = line.find('=');
  // The search starts at the equals sign, so a bracket within the name is not taken for the start
  // of the arguments. A line without an equals sign goes whole into the name field and selects the
  // uniform row.
  const size_t open = line.find('(', equals == std::string::npos ? 0 : equals);
  filling = true;
  set_text(dialog, ID_CONSTANT, trimmed(line.substr(0, equals)));
  filling = false;
  select_distribution(dialog, equals == std::string::npos
                                  ? std::string()
                                  : trimmed(line.substr(equals + 1, open == std::string::npos
                                                                        ? std::string::npos
                                                                        : open - equals - 1)));
  if (open != std::string::npos) {
    int argument = 0, depth = 0;
    std::string field;
    for (size_t i = open + 1; i < line.size() && argument < 6; ++i) {
      const char c = line[i];
      if (c == '[') ++depth;
      if (c == ']' && depth > 0) --depth;
      // An argument is stored when its comma or closing bracket is reached outside square
      // brackets. In "A=VECTOR([1,2],3)" the first comma comes at depth 1 and is kept, so the
      // fields become "[1,2]" and "3". Text after the closing bracket and arguments beyond the
      // sixth are not shown.
      if ((c == ',' || c == ')') && depth == 0) {
        set_text(dialog, ID_ARGUMENT_1 + argument++, trimmed(field));
        field.clear();
        if (c == ')') break;
        continue;
      }
      field += c;
    }
  }
  show_constant_value(dialog);
}

// Asks before a changed list is given up: false to stop.
bool may_discard() {
  return !(sensitivity_dialog.state & 2) || ask_yes_no("%s", message_text(MSG_DISCARD)) == 1;
}

void add_parameter(HWND dialog) {
  const std::string line = sens_param_line(dialog);
  if (line.empty()) {
    // sens_param_line has already put the focus on the field that is empty; the fields are left as
    // typed so that the user can complete them.
    show_error(MSG_INCOMPLETE);
    return;
  }
  add_line(dialog, ID_LIST, line);
  sensitivity_dialog.state |= 2;
  clear_fields(dialog);
  show_constant_value(dialog);
}

void edit_parameter(HWND dialog) {
  // A parameter still in the fields is settled first, since line_to_fields overwrites them. The
  // selection is read only afterwards, because settling can add a line to the list.
  if (!sens_take_pending_param(dialog)) return;
  const int selected = selected_line(dialog, ID_LIST);
  if (selected < 0) return;
  const std::string line = line_at(dialog, ID_LIST, selected);
  // The line leaves the list and exists only in the fields until it is added again, so the list
  // counts as changed at once.
  delete_line(dialog, ID_LIST, selected);
  sensitivity_dialog.state |= 2;
  line_to_fields(dialog, line);
}

void open_file(HWND dialog) {
  if (!may_discard()) return;
  const char* chosen = file_dialog_for_file_type(message_text(MSG_OPEN_TITLE),
                                                 text_of(dialog, ID_CONTROL_FILE).c_str(), FT_QSC);
  if (!chosen) return;
  const std::string path = chosen;
  // Replaces both marks: a chosen path gives 0, so neither the name nor the list counts as
  // changed.
  sensitivity_dialog.state = load_sensitivity_dialog(dialog, path.c_str());
  sens_update_enabling(dialog);
}

void browse_data_file(HWND dialog) {
  const char* chosen = file_dialog_for_file_type(message_text(MSG_DATA_TITLE), text_of(dialog, ID_DATA_FILE).c_str(),
                                                 FT_TXT);
  if (chosen) set_text(dialog, ID_DATA_FILE, chosen);
}

void choose_constant(HWND dialog) {
  // The chooser is held to Constants for this one use.
  const int filter = variable_dialog.kind_filter;
  variable_dialog.kind_filter = -CONSTANT_FILTER;
  const std::string start = trimmed(text_of(dialog, ID_CONSTANT));
  const char* chosen = select_variable_dialog(message_text(MSG_CHOOSE_TITLE), start.empty() ? nullptr : start.c_str(),
                                              0, 1, 0, nullptr);
  // Restored before the test for a cancelled choice, so that later uses of the chooser get their
  // own filter back either way.
  variable_dialog.kind_filter = filter;
  if (!chosen) return;
  set_text(dialog, ID_CONSTANT, chosen);
  show_constant_value(dialog);
}

// The order matters: the pending parameter may add a line to the list, and that line must be there
// before the list is written. If the user cancels the question, nothing is written.
bool finish(HWND dialog) { return sens_take_pending_param(dialog) && write_sensitivity_control(dialog); }

}  // namespace

// Fills all fields from the file, or from defaults if it cannot be read, is empty or has no
// header. Without a path the name comes from the current model's file, if there is one. The result
// is the new value for sensitivity_dialog.state, which callers must store: 0 for a given path, 1
// for a name made here.
int load_sensitivity_dialog(HWND dialog, const char* path) {
  clear_lines(dialog, ID_LIST);
  clear_fields(dialog);
  std::string shown;
  if (path && *path) {
    shown = path;
  } else if (!current_model_file().empty()) {
    shown = add_standard_extension(current_model_file().c_str(), FT_QSC, 1);
  }
  std::string count = "200", seed = "1234", data_file;
  char letter = 'M';
  bool warnings = false;
  std::vector<std::string> lines;
  if (!shown.empty() && read_lines(add_standard_extension(shown.c_str(), FT_QSC, 0), &lines) && !lines.empty() &&
      lines[0].find('=') == std::string::npos) {
    // The header: count (up to its first "]" or ","), letter, seed, data
    // file, warnings.
    const std::string header = lines[0];
    lines.erase(lines.begin());
    const size_t bracket = header.find(']'), comma = header.find(',');
    // A count in square brackets may hold commas itself, so a closing bracket takes precedence.
    // "[10,20],G,5" is cut at 7, giving the count "[10,20]" and the fields "G" and "5";
    // "200,L,1234,,0" is cut at 3. With neither character the whole line is the count.
    size_t at = bracket != std::string::npos ? bracket + 1 : comma;
    count = trimmed(header.substr(0, at));
    std::vector<std::string> fields;
    if (at != std::string::npos) {
      if (at < header.size() && header[at] == ',') ++at;
      // The end of the line is included in the range, so a trailing comma yields one last empty
      // field; the next step then goes past the end and stops.
      for (size_t next; at <= header.size(); at = next + 1) {
        next = header.find(',', at);
        if (next == std::string::npos) next = header.size();
        fields.push_back(trimmed(header.substr(at, next - at)));
      }
    }
    if (!fields.empty() && !fields[0].empty()) letter = char(std::toupper(static_cast<unsigned char>(fields[0][0])));
    if (fields.size() > 1) {
      long value = 1234;
      // A seed that does not begin with a number leaves the default text 1234 in place.
      if (std::sscanf(fields[1].c_str(), "%ld", &value) == 1) seed = std::to_string(value);
    }
    if (fields.size() > 2) data_file = fields[2];
    warnings = fields.size() > 3 && fields[3] == "1";
  }
  // Keeps the ID_CONTROL_FILE case from taking the loaded name for one the user typed.
  filling = true;
  set_text(dialog, ID_CONTROL_FILE, shown);
  set_text(dialog, ID_COUNT, count);
  set_text(dialog, ID_SEED, seed);
  set_text(dialog, ID_DATA_FILE, data_file);
  filling = false;
  // The test of the letter itself is needed because strchr also finds the terminating zero. An
  // unknown letter becomes M; passed on as it is, it would leave all the buttons unchecked.
  choose_sampling(dialog, std::strchr("MULGF", letter) && letter ? letter : 'M');
  CheckDlgButton(dialog, ID_WARNINGS, warnings ? BST_CHECKED : BST_UNCHECKED);
  for (const std::string& line : lines) add_line(dialog, ID_LIST, line);
  show_constant_value(dialog);
  sensitivity_dialog.file = shown;
  return path && *path ? 0 : 1;
}

// Builds a line from the fields, such as "Price=RANDOM_UNIFORM(1,5)". An empty result means that
// the name or a needed argument is missing, and the focus is then on that field; the message is
// left to the caller.
std::string sens_param_line(HWND dialog) {
  const std::string name = trimmed(text_of(dialog, ID_CONSTANT));
  if (name.empty()) {
    SetFocus(GetDlgItem(dialog, ID_CONSTANT));
    return "";
  }
  const distribution_labels& row = DISTRIBUTIONS[chosen_row(dialog)];
  std::string arguments;
  for (int k = 0; k < 6; ++k) {
    // Arguments 1 and 2 are needed for every distribution; the later ones only where the chosen
    // row has a label, so leftover text in a disabled field is ignored.
    if (k >= 2 && !label_text(row, k - 2)) continue;
    const std::string value = trimmed(text_of(dialog, ID_ARGUMENT_1 + k));
    if (value.empty()) {
      SetFocus(GetDlgItem(dialog, ID_ARGUMENT_1 + k));
      return "";
    }
    if (k) arguments += ",";
    arguments += value;
  }
  return name + "=" + row.name + "(" + arguments + ")";
}

// Settles a parameter typed but not yet added. True means the caller may go on: there was no name,
// the user gave the entry up, or it was added to the list. False means the user cancelled or the
// entry is incomplete, and the fields stay as they are. Only the name counts, so arguments without
// one raise no question.
bool sens_take_pending_param(HWND dialog) {
  const std::string name = trimmed(text_of(dialog, ID_CONSTANT));
  if (name.empty()) return true;
  const int answer = ask_yes_no_cancel(message_text(MSG_PENDING), name.c_str());
  if (answer < 0) return false;
  if (answer == 0) {
    clear_fields(dialog);
    show_constant_value(dialog);
    return true;
  }
  const std::string line = sens_param_line(dialog);
  if (line.empty()) {
    show_error(MSG_INCOMPLETE);
    return false;
  }
  add_line(dialog, ID_LIST, line);
  clear_fields(dialog);
  show_constant_value(dialog);
  return true;
}

// Must follow every change of the sampling buttons, as it reads them back from the dialog.
// Sampling from a file turns the parameter controls off and the data file controls on. Arguments 3
// to 6 are left out, because distribution_chosen switches them.
void sens_update_enabling(HWND dialog) {
  const bool from_file = checked(dialog, ID_FILE_SAMPLING);
  for (int id : std::initializer_list<int>{ID_LIST, ID_DELETE, ID_EDIT, ID_ADD, ID_CHOOSE, ID_CONSTANT, ID_DISTRIBUTION, ID_COUNT, ID_SEED,
                 ID_ARGUMENT_1, ID_ARGUMENT_1 + 1})
    enable(dialog, id, !from_file);
  enable(dialog, ID_DATA_FILE, from_file);
  enable(dialog, ID_BROWSE_DATA, from_file);
  set_text(dialog, ID_COUNT_LABEL, message_text(checked(dialog, ID_GRID) ? MSG_POINTS : MSG_SIMULATIONS));
}

bool write_sensitivity_control(HWND dialog) {
  const std::string name = trimmed(text_of(dialog, ID_CONTROL_FILE));
  if (name.empty()) {
    show_error(MSG_NO_NAME);
    SetFocus(GetDlgItem(dialog, ID_CONTROL_FILE));
    return false;
  }
  const std::string path = add_standard_extension(name.c_str(), FT_QSC, 0);
  // Stored before the write is tried, so the name is that of a written file only if this function
  // returns true; the wizard and sensitivity_control_dialog read it after success.
  sensitivity_dialog.file = path;
  std::vector<std::string> lines;
  // The order must match what load_sensitivity_dialog expects: count, letter, seed, data file,
  // warnings. An empty data file still gets its comma, as in "200,M,1234,,0", or the warnings mark
  // would be read as the file name.
  lines.push_back(trimmed(text_of(dialog, ID_COUNT)) + "," + sampling_letter(dialog) + "," +
                  trimmed(text_of(dialog, ID_SEED)) + "," + trimmed(text_of(dialog, ID_DATA_FILE)) + "," +
                  (checked(dialog, ID_WARNINGS) ? "1" : "0"));
  for (const std::string& line : lines_of(dialog, ID_LIST)) lines.push_back(line);
  return write_lines(path, lines, (sensitivity_dialog.state & 1) != 0);
}

INT_PTR sens_list_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!fit_dialog_or_close(dialog, sensitivity_dialog.page ? 1 : 0)) return FALSE;
      for (const distribution_labels& row : DISTRIBUTIONS)
        utf8_send_dlg_item_message(dialog, ID_DISTRIBUTION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.name));
      SendDlgItemMessageW(dialog, ID_DISTRIBUTION, CB_SETCURSEL, UNIFORM_ROW, 0);
      distribution_chosen(dialog);
      // A copy is needed: loading assigns sensitivity_dialog.file and afterwards still reads the
      // path it was given, which would otherwise point into the string being replaced.
      const std::string file = sensitivity_dialog.file;
      sensitivity_dialog.state = load_sensitivity_dialog(dialog, file.c_str());
      sens_update_enabling(dialog);
      if (!sensitivity_dialog.page) return TRUE;
      // As a wizard page the wizard's buttons end it.
      ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
      ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
      SetFocus(GetDlgItem(dialog, ID_CONTROL_FILE));
      SendDlgItemMessageW(dialog, ID_CONTROL_FILE, EM_SETSEL, 0, -1);
      // FALSE tells the dialog manager that the focus is already set; TRUE would let it move the
      // focus to its own choice of control.
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case ID_DISTRIBUTION:
          if (code == CBN_SELCHANGE) distribution_chosen(dialog);
          return TRUE;
        case ID_UNIVARIATE:
        case ID_LATIN:
        case ID_GRID:
        case ID_FILE_SAMPLING:
        case ID_MULTIVARIATE:
          if (code == BN_CLICKED) {
            // Finds the letter of the clicked button, so that choose_sampling checks that one and
            // clears the other four.
            choose_sampling(dialog, [&] {
              for (const sampling_button& b : SAMPLING)
                if (b.id == id) return b.letter;
              return 'M';
            }());
            sens_update_enabling(dialog);
          }
          return TRUE;
        case ID_CONSTANT:
          if (code == EN_CHANGE) show_constant_value(dialog);
          return TRUE;
        case ID_CONTROL_FILE:
          if (code == EN_CHANGE && !filling) sensitivity_dialog.state |= 1;
          return TRUE;
        case ID_ADD: add_parameter(dialog); return TRUE;
        case ID_EDIT: edit_parameter(dialog); return TRUE;
        case ID_LIST:
          if (code == LLN_ACTIVATE) edit_parameter(dialog);
          return TRUE;
        case ID_DELETE:
          // Tested before the deletion, while the selection still exists; with no line selected
          // the list does not count as changed.
          if (selected_line(dialog, ID_LIST) >= 0) sensitivity_dialog.state |= 2;
          delete_line(dialog, ID_LIST, selected_line(dialog, ID_LIST));
          return TRUE;
        case ID_NEW:
          // A new file starts from the defaults under the model's name.
          if (may_discard()) {
            load_sensitivity_dialog(dialog, nullptr);
            // Clears the mark of the list just given up and leaves the name marked as not loaded
            // from a given path.
            sensitivity_dialog.state = 1;
            sens_update_enabling(dialog);
          }
          return TRUE;
        case ID_OPEN: open_file(dialog); return TRUE;
        case ID_BROWSE_DATA: browse_data_file(dialog); return TRUE;
        case ID_CHOOSE: choose_constant(dialog); return TRUE;
        case IDOK:
          if (finish(dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}

// Runs the dialog alone, outside the wizard; page 0 must be set first, as the procedure reads it
// on opening. Null means the dialog did not end with a successful write. Otherwise the result is a
// copy of the written name, unaffected when the shared state is next changed.
const char* sensitivity_control_dialog(const char* path) {
  sensitivity_dialog.page = 0;
  sensitivity_dialog.file = path ? path : "";
  const INT_PTR answer = lang_dialog_box(TEMPLATE_SENSITIVITY, nullptr, sens_list_proc, 0);
  if (answer != IDOK) return nullptr;
  return scratch_strdup(sensitivity_dialog.file.c_str());
}
