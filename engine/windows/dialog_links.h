#pragma once
// Puts the engine's dialogs behind the seams that lower layers ask through:
// the open and save dialogs of commands that ask for a file, the settings
// dialog of a table conversion, the element selection
// dialogs of the selection command, the variable chooser of VARSELECT; and
// starts the DDE server's listening window.
void install_dialog_links();
// Takes them away again at shutdown.
void remove_dialog_links();
