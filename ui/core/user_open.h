#pragma once
// The project the user asked to open (on the command line, by File > Open or
// the recent files, or a download the user accepted). When it opens, its
// folder becomes the project's own, pinned by identity for as long as it is
// open; a project that the open project's own commands, scripts or plug-ins
// open gains no folder beyond the one pinned (see CProject::PinOwnFolder).
#include "platform/framework/afx.h"

// Marks `path` as the user's for the length of a scope; scopes nest.
class DelvoUserOpen {
 public:
  explicit DelvoUserOpen(const CString& path);
  ~DelvoUserOpen();
  DelvoUserOpen(const DelvoUserOpen&) = delete;
  DelvoUserOpen& operator=(const DelvoUserOpen&) = delete;

 private:
  CString m_previous;
};

// True, once, when `path` is the project file the user asked to open in the
// scope under way: a project that project content opens meanwhile (an old
// project's closing script among them) is not it.
bool DelvoTakeUserOpen(const CString& path);
