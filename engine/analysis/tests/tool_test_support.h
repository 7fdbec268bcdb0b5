#pragma once
// A command test with one analysis tool of the tool table put in place for
// the test, and the table's own handler given back after it.
#include <fstream>
#include <sstream>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/tests/command_test_support.h"

template <int Index, void (*Install)()>
class analysis_tool_test : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    saved_handler_ = tool_table[Index].handler;
    Install();
  }
  void TearDown() override {
    tool_table[Index].handler = saved_handler_;
    free_toolset_table(0);
    CommandTest::TearDown();
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A tool-set file with one entry (its "Kind|Name" line given) and no
  // option lines, so the tool takes its defaults.
  static std::string one_entry_tool_set(const std::string& entry) {
    return std::string(message_text(2350)) + "\nRows=3,Columns=24,A=0,B=0,C=0,D=0,\n" + entry + "\n" +
           "Row=0,Column=0,Value1=0,Value2=0,Flags=0,Left=-1,Top=-1,Width=-1,Height=-1,\n";
  }
  tool_handler saved_handler_ = nullptr;
};
