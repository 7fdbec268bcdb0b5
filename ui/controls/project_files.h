#pragma once
// Files a screen names (a frame's picture, a media file): the names come
// from screen files, which arrive in downloaded packages, so a name may
// only reach files inside the project folder or the model folder.
#include "platform/framework/afx.h"

// TRUE when `name` may be handed to the picture loader: a relative name
// without ".." steps (the loader looks for it in the project's folders and
// in packages), or a full path whose file lies inside the project or the
// model folder.
BOOL IsConfinedFileName(const CString& name);
// TRUE when `path` names an existing file (links resolved) inside the
// project or the model folder: the only files a command's name may make
// the editors write over.
BOOL IsInsideProjectFolders(const CString& path);
