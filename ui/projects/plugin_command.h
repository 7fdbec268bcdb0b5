#pragma once
// The browser plug-in mode: the plug-in host's requests (CommandProc code
// 122: create and destroy the screen view, paint a placeholder, open a
// file, show the plug-in settings, look for a new version), the banner the
// screen view shows while no project is open in a plug-in host, and its
// context menu with the plug-in settings.
#include "common/general_container.h"
#include "platform/framework/afxwin.h"

int PluginCommand(int sub, GENERALCONTAINER* data);
// The banner of a plug-in host without an open project: TRUE when drawn
// (the screen's own painting is then skipped).
BOOL DrawPluginBanner(CDC* dc, const CRect& client);
// The context menu (menu 188) of a plug-in host without an open project,
// tracked at `screen_point` over `owner`: TRUE when it was shown.
BOOL TrackPluginMenu(CWnd* owner, CPoint screen_point);
// Whether the plug-in's settings command applies: a plug-in host without
// an open project.
bool PluginMenuAvailable();
// Runs the plug-in settings dialog: 1 after OK, 0 after Cancel.
int RunPluginSetup();
// The new-version check: 0 when switched off, failed (after "Check for
// updates failed!") or when the user went to download; else 1.
int PluginVersionCheck(CWnd* view);
// The maker's download folder: where the version file is fetched from
// unless the profile names another place (PluginUpdateLocation).
extern const char16_t* const PLUGIN_DOWNLOAD_FOLDER;
