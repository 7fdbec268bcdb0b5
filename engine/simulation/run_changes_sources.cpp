// Where the working copies' constants and lookups came from: the change
// files (plain or read through the data link) that set them, recorded with
// the copies and handed to the run as its data sources once it is under way
// (change files are read before the run's list of sources exists).
#include <string>

#include "engine/foundation/text_names.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_series.h"

namespace {

void mark(std::vector<uint16_t>& marks, int32_t index, int number) {
  if (index < 0 || number <= 0) return;
  if (size_t(index) >= marks.size()) marks.resize(size_t(index) + 1, 0);
  marks[size_t(index)] = uint16_t(number);
}

}  // namespace

int working_source_number(const char* file) {
  run_working_copies* copies = run_changes();
  if (!copies || !file || !*file) return 0;
  for (size_t i = 0; i < copies->source_names.size(); ++i)
    if (name_compare(copies->source_names[i].c_str(), file) == 0) return int(i + 1);
  if (copies->source_names.size() >= 65535) return 0;
  copies->source_names.push_back(file);
  return int(copies->source_names.size());
}

void mark_working_slot_source(int32_t slot, int number) {
  if (run_working_copies* copies = run_changes()) mark(copies->slot_sources, slot, number);
}

void mark_working_lookup_source(int32_t record, int number) {
  if (run_working_copies* copies = run_changes()) mark(copies->lookup_sources, record, number);
}

void mark_run_sources_from_changes() {
  const run_working_copies* copies = run_changes();
  if (!copies) return;
  auto source_of = [&](uint16_t number) {
    return number >= 1 && number <= copies->source_names.size()
               ? data_source_index(copies->source_names[number - 1].c_str())
               : 0;
  };
  for (size_t slot = 0; slot < copies->slot_sources.size(); ++slot)
    if (const int source = source_of(copies->slot_sources[slot])) mark_slot_data_source(int32_t(slot), source);
  for (size_t record = 0; record < copies->lookup_sources.size(); ++record)
    if (const int source = source_of(copies->lookup_sources[record]))
      mark_lookup_data_source(int32_t(record), source);
}
