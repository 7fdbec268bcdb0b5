// The automation entries without a spreadsheet program: nothing can be
// found, started or read, so each gives its failure result.
#include "engine/import/excel_automation.h"

#include <string>
#include <vector>

namespace {

struct open_workbook {
  excel_object* object = nullptr;
  std::string full_name;
  std::string short_name;
};

// Newest first, as the automation road keeps them; empty here.
std::vector<open_workbook> open_workbooks;

}  // namespace

void release_excel_objects() { open_workbooks.clear(); }

excel_object* excel_find_open_workbook(const char*) { return nullptr; }

void excel_register_workbook(void*, excel_object* object, void*, const char* full_name) {
  // Without an object the moniker would have to be bound, which cannot
  // succeed here: nothing is added.
  if (!object || !full_name) return;
  std::string name = full_name;
  size_t cut = name.find_last_of("/:\\");
  open_workbooks.insert(open_workbooks.begin(),
                        open_workbook{object, name, cut == std::string::npos ? name : name.substr(cut + 1)});
}

int excel_get_workbook(const char*, excel_object** out) {
  if (out) *out = nullptr;
  return 0;
}

int excel_start_and_open(const char*) { return 0; }

int excel_find_worksheet(excel_object*, const char*, excel_object** out) {
  if (out) *out = nullptr;
  return 0;
}

excel_object* excel_open_worksheet(const char*, const char*) { return nullptr; }

range_result* excel_read_range(excel_object*, const char*, const char*, int) { return nullptr; }

int excel_open_workbook_count() { return static_cast<int>(open_workbooks.size()); }
