#pragma once
// A function table over script files written into a temporary folder, with
// a recording request function and callback in place of Delvo, and the
// responder recording every message box.
#include <map>
#include <string>
#include <vector>

#include "platform/responder/responder.h"
#include "script/language/function_table.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"

namespace script_test {

// What the stand-in for Delvo saw, one line per request, and what it says.
struct host_log {
  std::vector<std::string> requests;
  std::map<std::string, int> answers;        // "code/sub" -> answer (default 1)
  std::map<int, std::u16string> project_texts;  // query 104 texts
  std::map<std::u16string, std::u16string> string_vars;
  std::vector<std::u16string> runs;          // 109/5
  std::vector<std::u16string> script_names;  // 104/85: the Scripts folder's entries
  float model_value = 2.5f;                  // 9/6 answers with it
  std::u16string property_text;              // 120/7 answers with it when answer 0
  float property_number = 0;
};
host_log& host();

int recording_command_proc(int code, intptr_t sub, void* data);
int recording_callback(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                       intptr_t);

class script_fixture {
 public:
  script_fixture();
  ~script_fixture();
  // Writes `text` as `name` into the folder (UTF-8 unless bytes are given).
  std::string write(const std::string& name, const std::string& text) const;
  // Writes and loads a file; 1 when it was read.
  int load(const std::string& text, const std::string& name = "test.qst");
  // Runs `call` ("name(args)") and gives its result; the message boxes and
  // requests it caused are in boxes() and host().requests.
  std::u16string run(const std::string& name, const std::string& args = "");
  // The texts of the message boxes shown since the last clear.
  std::vector<std::u16string> boxes() const;
  void answer_boxes(int id);
  const std::string& folder() const { return dir_.path(); }

  CDelvoScriptFunctionManager table;

 private:
  delvo_test::temp_dir dir_;
};

}  // namespace script_test
