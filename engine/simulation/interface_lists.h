#pragma once
// The programming interface's lists and status word without the entries'
// frame (no engine start-up, no finishing step), for callers already inside
// the engine, such as the callback block's slots during a run.
#include <cstdint>

int32_t interface_status_word();
// Names by kind selector and filter as a string list; its size.
int32_t interface_variable_names(int selector, char* buffer, int64_t length, const char* filter);
// Attribute 1-15 of the named variable as a string list; -1 for an unknown
// name.
int32_t interface_attribute_list(int attribute, char* buffer, int64_t length, const char* name);
// Information text by item number as a string list.
int32_t interface_information(int item, char* buffer, int64_t length);
