#pragma once
// Save lists: text files (extension lst) naming the variables a run stores
// or an export writes, read into a selection of one byte per value slot.
#include <cstdint>
#include <vector>

// Reads the save list at `path` against the current model: the byte of every
// selected slot becomes the slot's kind. Comment lines start with "!";
// "*LEVEL" selects every value slot; other lines are variable references (a
// name without subscripts stands for all its elements). A file that cannot
// be opened reports 1203; a line that selects nothing reports 1204 or 1205
// at the line and the reading goes on. `selection` holds a byte per slot.
void read_save_list(const char* path, uint8_t* selection, int32_t slot_count);

// The save classes of a run with a save list: every slot not named is kept
// as a single value (class 23), Time (slot 0) as the time base, the named
// ones by their kinds. Reports 1055 with the list's name.
std::vector<uint8_t> save_classes_from_list(const char* save_list, int32_t slot_count);
