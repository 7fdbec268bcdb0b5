#pragma once
// A point in scratch memory while an engine call goes on: what is allocated
// after it can be freed back to it before the call ends (a command file
// frees each line's scratch once the line is done, as the end of a call
// frees a command's). Chunks there at the mark stay, with what they hold.
#include <cstdint>

struct scratch_mark {
  void* head = nullptr;
  void* tail = nullptr;
  void* current = nullptr;
  int32_t count = 0;
  uint32_t generation = 0;  // the releases of every chunk before the mark
};

scratch_mark scratch_mark_now();
// Frees the chunks allocated since `mark`, which then stands for the state
// after the release; nothing when every chunk went since (it then stands
// for the state now).
void scratch_release_to(scratch_mark* mark);
