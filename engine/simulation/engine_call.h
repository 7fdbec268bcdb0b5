#pragma once
// The end of every engine call.
#include <cstdint>

// Window work flagged during a call, carried out when the call ends.
extern uint32_t deferred_ui_work;

// Carries out deferred window work, finishes the progress display when the
// engine status asks for it, and releases scratch memory once no engine call
// is nested.
void finish_engine_call();
