#pragma once
// What the model settings pages show of the model and write from it: the
// figures of the information page, the copies of the model's graph sets,
// and the two files the information page's buttons write.
#include <string>
#include <vector>

#include "engine/windows/model_settings_pages.h"

// The information page's figures: message 1881 for a compiled model (its
// variables, lookups and value slots by kind), else 1882, then message 1883
// with the sizes of the model's stores in units of 1028 bytes.
std::string model_settings_figures();
// Copies the current model's graph sets into the record (once); the names
// the page lists, one per set.
std::vector<std::string> copy_model_graph_sets(model_settings_record& r);
// Frees the record's copies.
void free_settings_graph_sets(model_settings_record& r);
// Button 873: every constant written as a change file chosen by the user;
// button 874: the names of the data value slots, one a line. Without a
// loaded and compiled model both say message 1878.
void write_constants_as_changes();
void write_data_slot_names();
