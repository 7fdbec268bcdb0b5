#pragma once
// The list-reordering dialog: a title, the lines in a reordering long list,
// and on OK the new order. A caller fills the request before the dialog runs.
#include <cstdint>

#include "platform/win32/dialogs.h"

constexpr int REORDER_TEMPLATE = 170;
constexpr int REORDER_TITLE_ID = 1014;
constexpr int REORDER_LIST_ID = 1013;

struct reorder_request {
  const char* title;
  int32_t* order;  // count entries, filled on OK: entry k is the former index of the line now at k
  const char* const* texts;
  int count;
};
// The request the dialog procedure serves (set by reorder_list).
extern reorder_request* current_reorder_request;

INT_PTR reorder_list_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the dialog for `request`: 1 with the order filled, 0 when cancelled
// (the order untouched), -1 without the template.
int reorder_list(reorder_request* request, HWND owner);
