#pragma once
// Shared fixture of the workbook tests: the language file loaded (messages by
// number), a fresh folder for the files, and the cache and the shown messages
// cleared after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/vfile.h"
#include "engine/import/workbook.h"
#include "engine/windows/ui_services.h"
#include "tests/support/shown_errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/workbook_writer.h"

namespace workbook_test {

// Little-endian fields of the binary records the tests write by hand.
inline std::string le16(uint32_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

class workbook_fixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
    sheet_text_mode = 0;
  }
  void TearDown() override {
    close_workbooks();
    sheet_text_mode = 0;
    vfile_close_all();
    scratch_release_all();
    lang_file_load(1, nullptr);
  }

  std::string path(const std::string& name) const { return dir.file(name); }

  // Every number of the sheet's range as text ("NA" for a missing value).
  static std::vector<std::vector<std::string>> numbers(sheet_data* sheet, const char* range = "1,1") {
    std::vector<std::vector<std::string>> out;
    range_result* r = read_sheet_range(sheet, range, 0);
    if (!r) return out;
    const float* v = static_cast<const float*>(r->values);
    for (int32_t i = 0; i < r->first_dimension; ++i) {
      out.emplace_back();
      for (int32_t j = 0; j < r->second_dimension; ++j) {
        float x = v[i * r->second_dimension + j];
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(x));
        out.back().push_back(is_na(x) ? "NA" : buffer);
      }
    }
    return out;
  }

  // Every text of the sheet's range ("" for none).
  static std::vector<std::vector<std::string>> texts(sheet_data* sheet, const char* range = "1,1") {
    std::vector<std::vector<std::string>> out;
    range_result* r = read_sheet_range(sheet, range, 0);
    if (!r) return out;
    const char* const* v = static_cast<const char* const*>(r->values);
    for (int32_t i = 0; i < r->first_dimension; ++i) {
      out.emplace_back();
      for (int32_t j = 0; j < r->second_dimension; ++j) {
        const char* t = v[i * r->second_dimension + j];
        out.back().push_back(t ? t : "");
      }
    }
    return out;
  }

  delvo_test::temp_dir dir;
};

}  // namespace workbook_test
