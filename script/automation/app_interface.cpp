// The members of the application and constants objects, in map order with
// their dispatch ids. A name that stands twice answers by name with its
// first row; the second answers only by its id and does the same.
#include "script/automation/app_interface.h"

#include <cmath>
#include <ctime>

#include "common/general_container.h"
#include "engine/foundation/na_value.h"
#include "platform/files/paths.h"
#include "platform/framework/afxwin.h"
#include "platform/script_control/script_stop.h"
#include "platform/time/clock.h"
#include "platform/win32/files.h"
#include "platform/win32/message_box.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"
#include "script/builtins/file_confinement.h"
#include "script/dialogs/script_dialogs.h"
#include "script/language/function_table.h"
#include "script/language/host_requests.h"
#include "script/manager/file_checks.h"

namespace {

using call = plat_dispatch_call;

// The object is the `this` that the CAppInterface constructor hands to its dispatch base. The cast
// is unchecked, so this helper, and those built on it, belong in kApplication rows only: the
// constants' rows run for a CAppConstants.
CAppInterface& self(call& c) { return *static_cast<CAppInterface*>(c.object); }
// Built anew for each use around the object's function table, so a row keeps no request state from
// one call to the next.
script_requests requests(call& c) { return script_requests{self(c).m_table, nullptr}; }
CString text(call& c, size_t i) { return CString(c.text(i)); }
// Texts pass through the callback's integer parameters as bare pointers. The pointer is good only
// as long as the string: a temporary such as address(text(c, 0)) lasts until the call it stands in
// has returned, so a receiver that needs the text later has to copy it.
intptr_t address(const CString& s) { return reinterpret_cast<intptr_t>(s.GetString()); }

void give(call& c, const CString& s) { c.result = plat_variant::from_text(s.str()); }
// Every number leaves as a double, also where the row computes an int, which a double holds
// exactly. A float is widened with its rounding: a model value stored as 0.1f reaches the script
// as about 0.1000000015.
void give(call& c, double n) { c.result = plat_variant::from_number(plat_variant::f64, n); }

// The texts of a request, each argument apart.
CStringArray texts(std::initializer_list<CString> items) {
  // The receiver tells the arguments apart by position, so the order given is the order of the
  // entries. With "a,b" and "c" there are two entries, and the comma splits nothing.
  CStringArray a;
  for (const CString& s : items) a.Add(s);
  return a;
}

// Sends callback type 9 with the sub-code second and the text third. SimulationStop becomes
// Callback(9, 4, 0, 0), while EditModelINI sends sub-code 5 with the address of its command text.
// An empty text travels as 0, the same as none.
void script_request(call& c, int sub_code, const CString& s = CString()) {
  self(c).Callback(9, sub_code, s.IsEmpty() ? 0 : address(s), 0);
}

void control_command(call& c, const CString& command) {
  // Command 10 takes the address of a CString, not of its characters as RunTrvappCommand passes,
  // and through a pointer that is not const; the copy gives it an object of its own for the length
  // of the call.
  CString copy = command;
  self(c).Command(10, 0, &copy);
}

// The verb brings its own colon and the script's first argument supplies the control's number:
// "Hide Control:" with 12 makes "Hide Control:12".
void control_verb(call& c, const char16_t* verb) {
  CString command;
  command.Format(u"%s%d", verb, c.integer(0));
  control_command(c, command);
}

// The query number picks the text. Several names share one: GetModelDirectory, GetModelDir and
// GetModelPath all ask for 16, so a change to one number has to be made in each of its rows.
void project_text(call& c, int query) { give(c, requests(c).ProjectText(query)); }

// The clock is read on each call and broken down in UTC, so the day and hour can differ from the
// user's local ones. The fields keep the C counting, which the rows correct: tm_mon 2 is given as
// month 3, and tm_year 100 as the year 2000. A script that asks for hour and minute in two calls
// reads two moments.
std::tm utc_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  return t;
}

HWND main_window() {
  CWnd* main = AfxGetMainWnd();
  // Null before there is a main window; the message box then has no owner.
  return main ? main->GetSafeHwnd() : nullptr;
}

// A bare file name is taken in the model folder.
CString in_model_folder(call& c, const CString& file) {
  // No separator is put in between, so the model folder's text has to end with one. A name holding
  // either kind of slash is passed on unchanged, relative paths included.
  return file.Find(u'\\') < 0 && file.Find(u'/') < 0 ? requests(c).ProjectText(16) + file : file;
}

// The open and save rows differ only in the flag; the script's four texts go to the dialog in the
// order given.
void file_dialog(call& c, bool open) {
  give(c, ScriptFileDialog(open, text(c, 0), text(c, 1), text(c, 2), text(c, 3), CString()));
}

// Angles are in radians. An argument outside a function's domain raises no script error: Sqr of -1
// gives a NaN, and Log of 0 gives minus infinity.
void math(call& c, double (*f)(double)) { give(c, f(c.number(0))); }

// Cuts without failing on any start or count. The start is brought into range first, because the
// room left for the count depends on it: in "abcdef", start 4 with count 10 leaves 2 and gives
// "ef", and start 9 gives an empty text. Comparing the count with n - start avoids a sum that
// could overflow. Positions count from 0, so mid with 1 drops the first character.
CString slice(const CString& s, int start, int count) {
  const int n = s.GetLength();
  start = start < 0 ? 0 : start > n ? n : start;
  count = count < 0 ? 0 : count > n - start ? n - start : count;
  return s.Mid(start, count);
}

// A value that is neither text nor number leaves the call's result untouched.
void variant_of(call& c, const script_variant& v) {
  if (v.kind == script_variant::text)
    give(c, v.string);
  else if (v.kind == script_variant::number)
    give(c, v.value);
}

// Wraps a row's body in a lambda without captures, so a body can reach only its call and names at
// file scope. The variable arguments are needed because commas outside parentheses, as in a
// declaration of two names, would otherwise split the body. The added semicolon lets one bare
// expression serve as a body.
#define M(...) [](call & c) { __VA_ARGS__; }

// A row gives the name, the dispatch id, one letter for each argument, the result letter (0 for
// none) and the body. The letters have to cover every argument the body reads: SetModelVar has
// "sd" and reads text 0 and number 1. Ids are written out, not counted from the position; they
// step from 67 to 70, for example, so a row put in between must not renumber those after it. The
// bodies hold their strings in locals wherever an address has to outlast a single expression.
const plat_dispatch_row kApplication[] = {
    {u"TestMethod", 1, "s", 'i', M({
       CString shown;
       shown.Format(u"invar = %s", c.text(0).c_str());
       AfxMessageBox(shown, MB_OK);
       give(c, 42);
     })},
    {u"SetModelVar", 2, "sd", 'i', M(give(c, requests(c).SetModelValue(text(c, 0), float(c.number(1)))))},
    {u"MoveToMainScreen", 3, "s", 0, M(self(c).Callback(7, 0, address(text(c, 0))))},
    {u"MoveToMiniScreen", 4, "s", 0, M(self(c).Callback(8, 0, address(text(c, 0))))},
    {u"RunTrvappCommand", 5, "s", 'h', M({
       CString command = text(c, 0);
       give(c, int16_t(self(c).Command(7, 0, const_cast<char16_t*>(command.GetString()))));
     })},
    {u"ExecuteOCXCommand", 6, "ss", 0, M({
       const CString name = text(c, 0), command = text(c, 1);
       self(c).Callback(3, address(name), address(command));
     })},
    {u"MoveToPreviousScreen", 7, "", 0, M(self(c).Callback(10))},
    {u"SimulationStart", 8, "", 0, M(script_request(c, 1))},
    {u"SimulationStop", 9, "", 0, M(script_request(c, 4))},
    {u"SimulationRun", 10, "", 0, M(script_request(c, 3))},
    {u"SimulationContinue", 11, "", 0, M(script_request(c, 2))},
    {u"DisplayDataCentreDialog", 12, "", 0, M(script_request(c, 5, u"Display DataCentre Dialog"))},
    {u"DisplayExternalFunctionVersion", 13, "", 0, M(script_request(c, 5, u"Display External Function Version"))},
    {u"DisplayGameRecorderDialog", 14, "", 0, M(script_request(c, 5, u"Display GameRecorder Dialog"))},
    {u"DisplayMemfileToolsDialog", 15, "", 0, M(script_request(c, 5, u"Display Memfile Tools Dialog"))},
    {u"EditModelINI", 16, "", 0, M(script_request(c, 5, u"Edit model.ini"))},
    {u"DisplayMapDDESettings", 17, "", 0, M(script_request(c, 5, u"Map DDE settings"))},
    {u"ShowPleaseWaitDlg", 18, "s", 0, M({
       if (!self(c).m_pPleaseWait) self(c).m_pPleaseWait = ScriptPleaseWaitShow(text(c, 0));
     })},
    {u"HidePleaseWaitDlg", 19, "", 0, M({
       delete self(c).m_pPleaseWait;
       self(c).m_pPleaseWait = nullptr;
     })},
    {u"GetModelVar", 20, "s", 'f', M({
       const CString name = text(c, 0);
       float value = na_value();
       self(c).Callback(9, 6, address(name), reinterpret_cast<intptr_t>(&value));
       give(c, value);
     })},
    {u"MessageBox", 21, "ssi", 'h',
     M(give(c, ::MessageBoxW(main_window(), text(c, 0), text(c, 1), UINT(c.integer(2)))))},
    {u"FileOpenDialog", 22, "ssss", 's', M(file_dialog(c, true))},
    {u"FileSaveDialog", 23, "ssss", 's', M(file_dialog(c, false))},
    {u"DayOfMonth", 24, "", 'h', M(give(c, utc_now().tm_mday))},
    {u"CurrentYear", 25, "", 'i', M(give(c, utc_now().tm_year + 1900))},
    {u"MonthOfYear", 26, "", 'h', M(give(c, utc_now().tm_mon + 1))},
    // Delvo judges the copy's target, as for the line language's FileCopy.
    {u"FileCopy", 27, "ss", 0, M(requests(c).FileOperation(1, texts({text(c, 0), text(c, 1)})))},
    {u"CopyParameterValue", 28, "ss", 0, M({
       const CString source = text(c, 0), target = text(c, 1);
       float value = 0.0f;
       self(c).Callback(9, 6, address(source), reinterpret_cast<intptr_t>(&value));
       self(c).Callback(9, 7, address(target), reinterpret_cast<intptr_t>(&value));
     })},
    {u"DisableMessages", 29, "", 0, M(self(c).Command(104, 103, reinterpret_cast<void*>(intptr_t(0))))},
    {u"EnableMessages", 30, "", 0, M(self(c).Command(104, 103, reinterpret_cast<void*>(intptr_t(1))))},
    {u"RefreshControls", 31, "", 0, M(requests(c).RefreshControls())},
    {u"CloseWindow", 32, "s", 0, M({
       if (HWND w = FindWindowW(nullptr, text(c, 0))) SendMessageW(w, WM_CLOSE, 0, 0);
     })},
    {u"SetCurrentDirectory", 33, "s", 0, M(SetCurrentDirectoryW(text(c, 0)))},
    {u"SetActiveDirectory", 34, "s", 0, M(SetCurrentDirectoryW(text(c, 0)))},
    {u"OpenProject", 35, "s", 0, M(self(c).Callback(20, 0, address(text(c, 0))))},
    {u"ShowSavelistEditor", 36, "s", 0, M({
       control_command(c, c.text(0).empty() ? CString(u"Display Savelist Control:")
                                            : CString(u"Display Savelist Control:") + text(c, 0));
     })},
    {u"CloseMiniScreen", 37, "s", 0, M({
       CString name = text(c, 0);
       self(c).Command(2, 5, const_cast<char16_t*>(name.GetString()));
     })},
    {u"ContinueGame", 38, "", 0, M(self(c).Command(5, 4, nullptr))},
    {u"RunGame", 39, "", 0, M(self(c).Command(5, 5, nullptr))},
    {u"EnableControl", 40, "i", 0, M(control_verb(c, u"Enable Control:"))},
    {u"DisableControl", 41, "i", 0, M(control_verb(c, u"Disable Control:"))},
    {u"BringWindowToTop", 42, "i", 0, M({
       HWND w = reinterpret_cast<HWND>(intptr_t(uint32_t(c.integer(0))));
       if (IsWindow(w)) BringWindowToTop(w);
     })},
    {u"SetSimulationWIPStatus", 43, "i", 0, M(self(c).Command(104, 55, reinterpret_cast<void*>(intptr_t(c.integer(0)))))},
    {u"Sleep", 44, "i", 0, M(plat_thread_script_watch().sleep(uint64_t(c.integer(0) < 0 ? 0 : c.integer(0))))},
    {u"ChangeFrame", 45, "is", 0, M({
       CString command;
       command.Format(u"Change Frame Image:%d,%s", c.integer(0), c.text(1).c_str());
       control_command(c, command);
     })},
    {u"WritePrivateProfileString", 46, "ssss", 0, M({
       const CString file = in_model_folder(c, text(c, 3));
       if (!builtin::FileChangeAllowed(self(c).m_table, file, u"write") ||
           !WritePrivateProfileStringW(text(c, 0), text(c, 1), text(c, 2), file))
         AfxMessageBox(u"Error during WritePrivateProfileString.", MB_OK);
     })},
    {u"SetDelvoStringVar", 47, "ss", 'i', M(give(c, requests(c).SetStringVariable(texts({text(c, 0), text(c, 1)}))))},
    {u"HideControl", 48, "i", 0, M(control_verb(c, u"Hide Control:"))},
    {u"ShowControl", 49, "i", 0, M(control_verb(c, u"Show Control:"))},
    {u"day", 50, "", 'i', M(give(c, utc_now().tm_mday))},
    {u"month", 51, "", 'i', M(give(c, utc_now().tm_mon + 1))},
    {u"year", 52, "", 'i', M(give(c, utc_now().tm_year + 1900))},
    {u"hour", 53, "", 'i', M(give(c, utc_now().tm_hour))},
    {u"minute", 54, "", 'i', M(give(c, utc_now().tm_min))},
    {u"second", 55, "", 'i', M(give(c, utc_now().tm_sec))},
    {u"GetProjectComments", 56, "", 's', M(project_text(c, 4))},
    {u"GetProjectComments", 57, "", 's', M(project_text(c, 4))},
    {u"GetProjectCompany", 58, "", 's', M(project_text(c, 5))},
    {u"GetImagePath", 59, "", 's', M(project_text(c, 10))},
    {u"GetMiniScreenPath", 60, "", 's', M(project_text(c, 13))},
    {u"GetProjectModelFile", 61, "", 's', M(project_text(c, 15))},
    {u"GetProjectPath", 62, "", 's', M(project_text(c, 20))},
    {u"GetProjectSubject", 63, "", 's', M(project_text(c, 25))},
    {u"GetProjectTitle", 64, "", 's', M(project_text(c, 26))},
    {u"GetProjectExitMessage", 65, "", 's', M(project_text(c, 51))},
    {u"GetProjectWIP", 66, "", 's', M(project_text(c, 56))},
    {u"GetProjectWebsite", 67, "", 's', M(project_text(c, 60))},
    {u"GetProjectAuthor", 70, "", 's', M(project_text(c, 3))},
    {u"GetModelDirectory", 71, "", 's', M(project_text(c, 16))},
    {u"GetModelDir", 72, "", 's', M(project_text(c, 16))},
    {u"GetModelPath", 73, "", 's', M(project_text(c, 16))},
    {u"GetProjectDirectory", 74, "", 's', M(project_text(c, 20))},
    {u"GetProjectDir", 75, "", 's', M(project_text(c, 20))},
    {u"GetProjectPath", 76, "", 's', M(project_text(c, 20))},
    {u"GetParentProjectDirectory", 77, "", 's', M(project_text(c, 99))},
    {u"GetParentProjectDir", 78, "", 's', M(project_text(c, 99))},
    {u"GetParentProjectPath", 79, "", 's', M(project_text(c, 99))},
    {u"GetCurrentDirectory", 80, "", 's', M({
       char16_t buffer[401] = {};
       give(c, GetCurrentDirectoryW(400, buffer) ? CString(buffer) : CString());
     })},
    {u"GetActiveDirectory", 81, "", 's', M({
       char16_t buffer[401] = {};
       give(c, GetCurrentDirectoryW(400, buffer) ? CString(buffer) : CString());
     })},
    {u"GetRunname", 82, "i", 's', M({
       if (c.integer(0) < 0) {
         // A negative index is an error for the script, raised before the names are asked for and
         // without a result. An index past the end is not: with 3 names, 2 gives the last one, 3
         // gives an empty text and -1 fails.
         c.failed = true;
         c.error = u"Invalid procedure call or argument";
         return;
       }
       CStringArray names;
       self(c).Command(109, 5, &names);
       give(c, c.integer(0) < int(names.GetSize()) ? names[c.integer(0)] : CString());
     })},
    {u"GetSimulationWIPStatus", 83, "", 'i', M(give(c, self(c).Command(104, 56, nullptr)))},
    {u"GetTrevikStatus", 84, "", 'i', M(give(c, self(c).Command(109, 14, nullptr)))},
    {u"FindWindow", 85, "s", 'i', M(give(c, double(reinterpret_cast<intptr_t>(FindWindowW(nullptr, text(c, 0))))))},
    {u"strlen", 86, "s", 'i', M(give(c, double(c.text(0).size())))},
    {u"strleft", 87, "si", 's', M(give(c, slice(text(c, 0), 0, c.integer(1))))},
    {u"strright", 88, "si", 's', M({
       const CString s = text(c, 0);
       const int n = c.integer(1) < 0 ? 0 : c.integer(1) > s.GetLength() ? s.GetLength() : c.integer(1);
       give(c, s.Right(n));
     })},
    {u"strfind", 89, "ss", 'i', M(give(c, text(c, 0).Find(text(c, 1))))},
    {u"strrevfind", 90, "ss", 'i', M({
       CString s = text(c, 0);
       const int length = s.GetLength();
       s.MakeReverse();
       const int at = s.Find(text(c, 1));
       give(c, at < 0 ? length : length - 1 - at);
     })},
    {u"GetShortPathName", 91, "s", 's', M({
       char16_t buffer[300] = {};
       const DWORD n = GetShortPathNameW(text(c, 0), buffer, 300);
       give(c, n > 0 && n < 300 ? CString(buffer) : CString());
     })},
    {u"ShortPathName", 92, "s", 's', M({
       char16_t buffer[300] = {};
       const DWORD n = GetShortPathNameW(text(c, 0), buffer, 300);
       give(c, n > 0 && n < 300 ? CString(buffer) : CString());
     })},
    {u"sin", 93, "d", 'd', M(math(c, std::sin))},
    {u"cos", 94, "d", 'd', M(math(c, std::cos))},
    {u"tan", 95, "d", 'd', M(math(c, std::tan))},
    {u"abs", 96, "d", 'd', M(math(c, std::fabs))},
    {u"ARCTAN", 97, "d", 'd', M(math(c, std::atan))},
    {u"ARCCOS", 98, "d", 'd', M(math(c, std::acos))},
    {u"ARCSIN", 99, "d", 'd', M(math(c, std::asin))},
    {u"Exp", 100, "d", 'd', M(math(c, std::exp))},
    {u"Log", 101, "d", 'd', M(math(c, std::log))},
    {u"Sqr", 102, "d", 'd', M(math(c, std::sqrt))},
    {u"left", 103, "si", 's', M(give(c, slice(text(c, 0), 0, c.integer(1))))},
    {u"mid", 104, "si", 's', M(give(c, slice(text(c, 0), c.integer(1), text(c, 0).GetLength())))},
    {u"GetDelvoStringVar", 105, "s", 'v', M(variant_of(c, requests(c).GetStringVariable(texts({text(c, 0)}))))},
    {u"right", 106, "si", 's', M({
       const CString s = text(c, 0);
       const int n = c.integer(1) < 0 ? 0 : c.integer(1) > s.GetLength() ? s.GetLength() : c.integer(1);
       give(c, s.Right(n));
     })},
    {u"UpperCase", 107, "s", 's', M({
       CString s = text(c, 0);
       s.MakeUpper();
       give(c, s);
     })},
    {u"LowerCase", 108, "s", 's', M({
       CString s = text(c, 0);
       s.MakeLower();
       give(c, s);
     })},
    {u"FileExists", 109, "s", 'i', M(give(c, CheckFileExists(text(c, 0), 0)))},
    {u"GetPrivateProfileString", 110, "ssss", 's', M({
       CString file = text(c, 3);
       if (file.Find(u'\\') < 0) {
         // Given a bare name, the profile functions would search the Windows folder, so the path
         // is made complete here. This row takes the current directory, whereas
         // GetPrivateProfileInt and WritePrivateProfileString take the model folder. The buffer is
         // one longer than the size passed and zeroed, so it ends in a null even if the call
         // fails.
         char16_t folder[401] = {};
         GetCurrentDirectoryW(400, folder);
         file.Format(u"%s\\%s", folder, c.text(3).c_str());
       }
       char16_t buffer[251] = {};
       GetPrivateProfileStringW(text(c, 0), text(c, 1), text(c, 2), buffer, 250, file);
       give(c, CString(buffer));
     })},
    {u"GetPrivateProfileInt", 111, "ssis", 'i', M({
       const CString file = in_model_folder(c, text(c, 3));
       give(c, int(GetPrivateProfileIntW(text(c, 0), text(c, 1), c.integer(2), file)));
     })},
    {u"SetControlProperty", 112, "isVV", 'i', M({
       // Each value travels in its own field, so commas inside stay.
       CStringArray values;
       values.Add(CString::FromUtf8(std::to_string(c.integer(0))));
       values.Add(text(c, 1));
       for (size_t i = 2; i < 4; ++i) {
         // Declared inside the loop, so the second value starts empty and can't inherit text from
         // the first.
         std::u16string value;
         // An argument left out, or one with no text form, adds no entry, so the request carries
         // two to four texts: the control's number, the property and the values present.
         if (c.args[i].kind != plat_variant::missing && plat_variant_to_text(c.args[i], &value)) values.Add(CString(value));
       }
       give(c, requests(c).SetControlProperty(values));
     })},
    {u"GetControlProperty", 113, "is", 'v', M({
       variant_of(c, requests(c).GetControlProperty(texts({CString::FromUtf8(std::to_string(c.integer(0))), text(c, 1)})));
     })},
    {u"SetDelvoStringVar", 114, "ss", 'i', M(give(c, requests(c).SetStringVariable(texts({text(c, 0), text(c, 1)}))))},
    {u"GetNumLoadedRuns", 115, "", 'i', M(give(c, requests(c).LoadedRunCount()))},
    {u"GetNumRuns", 116, "", 'i', M(give(c, requests(c).LoadedRunCount()))},
    {u"OpenSubProject", 117, "s", 0, M(requests(c).OpenSubProject(texts({text(c, 0)})))},
    {u"OpenParentProject", 118, "", 0, M(requests(c).OpenParentProject())},
    {u"RefreshControl", 119, "i", 0, M({
       int id = c.integer(0);
       self(c).Command(106, 2, &id);
     })},
};

// Read-only integers: an assignment is taken and changes nothing.
#define K(name, id, value) {name, id, "", 'p', M(give(c, value))}
// The numbers are the Win32 MessageBox codes, so a script can pass a style as the third argument
// of the MessageBox member and compare its answer with an ID: style 4 shows Yes and No, and the
// answer is 6 or 7. They have to stay equal to the system's values, since neither side translates
// them.
const plat_dispatch_row kConstants[] = {
    K(u"MsgBoxStyleMBOK", 1, 0),
    K(u"MsgBoxStyleMBABORTRETRYIGNORE", 2, 2),
    K(u"MsgBoxStyleMBOKCANCEL", 3, 1),
    K(u"MsgBoxStyleMBRETRYCANCEL", 4, 5),
    K(u"MsgBoxStyleMBYESNO", 5, 4),
    K(u"MsgBoxStyleMBYESNOCANCEL", 6, 3),
    K(u"MsgBoxIDIDYES", 7, 6),
    K(u"MsgBoxIDIDRETRY", 8, 4),
    K(u"MsgBoxIDIDOK", 9, 1),
    K(u"MsgBoxIDIDNO", 10, 7),
    K(u"MsgBoxIDIDIGNORE", 11, 5),
    K(u"MsgBoxIDIDCANCEL", 12, 2),
    K(u"MsgBoxIDIDABORT", 13, 3),
};

}  // namespace

// The base receives `this` before the members below are set, so no row may run until the
// constructor has finished. The callback may be null; Callback checks for that.
CAppInterface::CAppInterface(CScriptManager* manager, CDelvoScriptFunctionManager& table, script_callback_fn callback)
    : plat_table_dispatch(kApplication, this), m_pManager(manager), m_table(table), m_callback(callback) {}

// Takes down a please-wait window that a script showed and never hid. HidePleaseWaitDlg clears the
// pointer after its own delete, so the window is not deleted twice.
CAppInterface::~CAppInterface() { delete m_pPleaseWait; }

// Fills the unused trailing parameters with 0. Without a callback the answer is -1 and nothing the
// arguments point to is written: GetModelVar then returns the NA value it started with, and
// CopyParameterValue does nothing.
intptr_t CAppInterface::Callback(int type, intptr_t a2, intptr_t a3, intptr_t a4) {
  return m_callback ? m_callback(type, a2, a3, a4, 0, 0, 0, 0, 0, 0) : -1;
}

// Goes through the function table, not the callback. What `data` means depends on the code: the
// address of an int for RefreshControl, of a CStringArray to be filled for GetRunname, of
// characters for CloseMiniScreen, or, for EnableMessages and DisableMessages, the number 1 or 0
// itself in place of a pointer. A new row has to match the form its code expects, since the
// compiler can't check it.
int CAppInterface::Command(int code, intptr_t sub_code, void* data) { return m_table.CallCommandProc(code, sub_code, data); }

// Needs no manager or callback, because its rows read nothing but their own fixed values.
CAppConstants::CAppConstants() : plat_table_dispatch(kConstants, this) {}
