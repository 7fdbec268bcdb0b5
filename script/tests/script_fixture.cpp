/*
 * Requests and callbacks that a running script sends to its host end in two functions here. Each
 * call becomes one line of text in a shared log and gets an int back, 1 unless the test has set
 * another answer for its key. Some codes also fill the caller's out parameters from values the
 * test left in the log. The log is one static object that the fixture's constructor resets, so
 * answers must be set after the fixture is built and before the script runs, and two live fixtures
 * would share it.
 */
#include "script/tests/script_fixture.h"

#include <cstdio>

#include "common/control_records.h"
#include "common/general_container.h"
#include "platform/files/folder_trust.h"
#include "platform/text/unicode.h"

namespace script_test {

// Created on first use and handed out by reference, which is how the constructor can assign a
// fresh log over it.
host_log& host() {
  static host_log log;
  return log;
}

namespace {

// A null pointer is logged as "-", so a request without a text stays visible in its line.
std::string text_of(const CString* s) { return s ? s->ToUtf8() : "-"; }
std::string text_of(const char16_t* s) { return s ? plat_utf16_to_utf8(s) : "-"; }

// Uses find, not operator[], so that asking for a key leaves the map as the test filled it.
int answer(const std::string& key) {
  auto it = host().answers.find(key);
  return it == host().answers.end() ? 1 : it->second;
}

}  // namespace

int recording_command_proc(int code, intptr_t sub, void* data) {
  host_log& h = host();
  const std::string key = std::to_string(code) + "/" + std::to_string(sub);
  std::string line = key;
  // Cast ahead of the switch for the cases that need it. In the others data is a text, a number or
  // null, so c must not be read there.
  auto* c = static_cast<GENERALCONTAINER*>(data);
  switch (code) {
    case 2: line += " " + text_of(static_cast<const char16_t*>(data)); break;
    case 7: line += " " + text_of(static_cast<const char16_t*>(data)); break;
    case 10: line += " " + text_of(static_cast<CString*>(data)); break;
    case 104:
      // 92 stores a variable and 93 reads it back. The name travels as a pointer inside the
      // integer nCode, the value as a CString in pList.
      if (sub == 92 || sub == 93) {
        auto* name = reinterpret_cast<CString*>(c->nCode);
        auto* value = static_cast<CString*>(c->pList);
        if (sub == 92) {
          h.string_vars[name->str()] = value->str();
          line += " " + text_of(name) + "=" + text_of(value);
        } else {
          auto it = h.string_vars.find(name->str());
          // An unknown name leaves the caller's text untouched, but the request is still logged.
          if (it != h.string_vars.end()) *value = CString(it->second);
          line += " " + text_of(name);
        }
      } else if (sub == 85) {
        for (const auto& n : h.script_names) static_cast<CStringArray*>(c->pList)->Add(CString(n));
      } else if (sub == 55 || sub == 103) {
        // The pointer itself carries the number here, so it is printed and not followed.
        line += " " + std::to_string(reinterpret_cast<intptr_t>(data));
      } else if (data && h.project_texts.count(int(sub))) {
        *static_cast<CString*>(data) = CString(h.project_texts[int(sub)]);
      }
      break;
    case 106:
      line += data ? " " + std::to_string(*static_cast<int*>(data)) : " all";
      break;
    case 108: {
      // For this code sub is a record's address, which differs from run to run. The line is
      // therefore rebuilt from the record's name and value instead of extending the key.
      auto* record = reinterpret_cast<DELVOVALUE*>(sub);
      char value[64];
      // %g drops trailing zeros: 3 is logged as "3" and 2.5 as "2.5".
      std::snprintf(value, sizeof value, "%g", record->fValue);
      line = "108 " + record->strName.ToUtf8() + "=" + value;
      break;
    }
    case 109:
      if (sub == 5) {
        auto* list = static_cast<CStringArray*>(data);
        for (const auto& r : h.runs) list->Add(CString(r));
      } else if (sub == 44) {
        line += " " + text_of(static_cast<const char16_t*>(data));
      } else if (sub == 2) {
        auto* d = static_cast<CTrevikData*>(data);
        line += " " + d->strVariable.ToUtf8() + " in " + d->strRunFile.ToUtf8();
        const float times[] = {0, 1, 2}, values[] = {1.5f, 2, 4};
        d->SetSeries(times, values, 3);
        // Logged here because this branch returns before the shared push at the end. The answer is
        // the number of points set, 3. An answer of 1 counts as unset and also gives 3; another
        // value is passed on.
        h.requests.push_back(line);
        return answer(key) == 1 ? 3 : answer(key);
      }
      break;
    case 117:
      line += " " + text_of(static_cast<CString*>(c->pData));
      if (c->pName) line += " -> " + text_of(static_cast<CString*>(c->pName));
      break;
    case 120:
      line += " id=" + std::to_string(c->nCode);
      if (sub == 6) {
        line += " pData=" + text_of(static_cast<CString*>(c->pData)) + " pName=" +
                text_of(static_cast<CString*>(c->pName)) + " pList=" + text_of(static_cast<CString*>(c->pList)) +
                " n=" + std::to_string(c->nExtra);
      } else if (sub == 7) {
        line += " " + text_of(static_cast<CString*>(c->pData));
        *static_cast<CString*>(c->pName) = CString(h.property_text);
        *static_cast<float*>(c->pList) = h.property_number;
      }
      break;
    case 126:
    case 127: {
      // The two codes differ in pName, a text for 126 and an int for 127. The address in nCode
      // receives a fixed result that a test can recognise.
      line += " " + text_of(static_cast<CString*>(c->pData)) + " at " +
              std::to_string(*static_cast<float*>(c->pList)) + " run " +
              (code == 126 ? text_of(static_cast<CString*>(c->pName))
                           : std::to_string(*static_cast<int*>(c->pName)));
      *reinterpret_cast<float*>(c->nCode) = 7.25f;
      break;
    }
  }
  h.requests.push_back(line);
  return answer(key);
}

int recording_callback(intptr_t type, intptr_t sub, intptr_t a, intptr_t b, intptr_t, intptr_t, intptr_t, intptr_t,
                       intptr_t, intptr_t) {
  host_log& h = host();
  // For type 3 sub is a text pointer, so 0 stands in its place to keep the line the same in each
  // run.
  std::string line = "cb " + std::to_string(type) + "/" + std::to_string(type == 3 ? 0 : sub);
  if (type == 3) {
    line += " " + text_of(reinterpret_cast<const char16_t*>(sub)) + ": " + text_of(reinterpret_cast<const char16_t*>(a));
  } else if ((type >= 7 && type <= 9) || type == 20) {
    if (a) line += " " + text_of(reinterpret_cast<const char16_t*>(a));
  }
  h.requests.push_back(line);
  if (type == 9 && sub == 6) {
    *reinterpret_cast<float*>(b) = h.model_value;
    // Only this callback can be given another answer, under the key "cb9/6"; the value is written
    // through b whatever that answer is.
    return answer("cb9/6");
  }
  return 1;
}

script_fixture::script_fixture() {
  plat_responder_install();
  plat_responder_clear_rules();
  plat_responder_clear_log();
  // The reset must come before the project texts and answers below, or it would wipe them.
  host() = host_log();
  table.SetCommandProc(&recording_command_proc);
  table.SetScriptCallback(&recording_callback);
  host().project_texts[16] = plat_utf8_to_utf16(dir_.path() + "model/");
  host().project_texts[20] = plat_utf8_to_utf16(dir_.path());
  host().answers["104/131"] = 0;  // a project in its folder, not a package
  // Its folder is the project's own, as opening the project pins it.
  plat_set_project_folder(plat_pin_folder(dir_.path()));
}

script_fixture::~script_fixture() {
  // Runs while dir_ still exists, since members are destroyed after this body.
  plat_set_project_folder({});
  plat_responder_clear_rules();
  plat_responder_clear_log();
}

std::string script_fixture::write(const std::string& name, const std::string& text) const {
  dir_.write(name, text);
  return dir_.file(name);
}

int script_fixture::load(const std::string& text, const std::string& name) {
  return table.LoadScriptFile(CString::FromUtf8(write(name, text)));
}

// The result starts empty, and a run that is stopped gives an empty text.
std::u16string script_fixture::run(const std::string& name, const std::string& args) {
  CString result;
  table.RunFunctionByName(CString::FromUtf8(name), CString::FromUtf8(args), result, 0);
  return result.str();
}

std::vector<std::u16string> script_fixture::boxes() const {
  std::vector<std::u16string> texts;
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX) texts.push_back(e.text);
  return texts;
}

// Must be called before the run whose boxes it answers. The rule stays until the rules are
// cleared, as the destructor does.
void script_fixture::answer_boxes(int id) {
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, id)}));
}

}  // namespace script_test
