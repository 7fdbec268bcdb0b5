#pragma once
// The messages the optional network library queues for Delvo, applied when
// the host says that some wait (Dll_NetworkMessageAvailable), and screen
// files fetched from it. The network library is reached through
// CommandProc code 121. A message or request names a screen only by a name
// of the project's screens or mini screens without any separator; other
// names are ignored.
#include <functional>

#include "platform/framework/afx.h"

struct NETWORK_MESSAGE {
  int nKind = 0;
  CString strName;
  CString strText;
  float fValue = 0.0f;
};

// What applying a message does beyond requests to CommandProc: the screen
// view's operations and the core object's value setting, until they exist.
struct network_screen_actions {
  std::function<bool()> has_document;                                   // the screen view holds a screen
  std::function<void(int kind, const NETWORK_MESSAGE& message)> screen;  // kinds 11, 13, 14, 30, 36, 42, 39, 52, 51
  // Kind 38; unset: set and logged through the core object, controls told.
  std::function<void(const CString& name, float value)> set_value;
  // Whether `name` is one of the project's screens (mini: mini screens).
  std::function<bool(const CString& name, bool mini)> is_project_screen;
};
network_screen_actions& NetworkScreenActions();

// Applies every queued message (at most MAX_NETWORK_MESSAGES_PER_CALL, the
// rest at the next call); 0.
constexpr int MAX_NETWORK_MESSAGES_PER_CALL = 10000;
int DelvoNetworkMessageAvailable();
// Applies one message as DelvoNetworkMessageAvailable does.
void ApplyNetworkMessage(const NETWORK_MESSAGE& message);

// A screen file of the network library: 1 when `load` took its bytes; else
// the library's answer (0 none, -1 no network library). Screen kinds 1, 2,
// 7 and 8 ask with request kinds 12, 10, 13 and 11; the others with 0.
int LoadNetworkScreen(const std::function<bool(const void* bytes, size_t size)>& load, const CString& name,
                      int screen_kind);

// A name the network library may make Delvo open.
bool IsNetworkScreenName(const CString& name, bool mini);
