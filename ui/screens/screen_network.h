#pragma once
// What the network library's messages do to the screens: the core applies
// the messages and calls these actions of the main screen view (reload the
// linked content, the static forms or the background picture, refresh after
// a run, pass a variable's new value to the controls).
class CScreenView;

// Fills the core's network screen actions with `view`'s operations.
void InstallScreenNetworkActions(CScreenView* view);
// Empties them again.
void RemoveScreenNetworkActions();
