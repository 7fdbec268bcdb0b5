#pragma once
// A package's working folder. Every open of a package unpacks into a folder
// made fresh for that open, private to the user (0700, under the user's own
// application data: platform/files/folder_trust.h), holding "tmpModel" (the
// model folder) and "tmpSubProj" (the sub-projects). A package is outside
// content: nothing of it is written through a link or over a file that is
// already there, and the folder goes with everything in it when the package
// closes, or else when the program ends.
#include <string>

#include "platform/framework/afx.h"

// A new working folder with "tmpModel" and "tmpSubProj" inside: its native
// path with a trailing "/", or empty when the user's folder for them is not
// a private folder or nothing could be made there.
std::string MakePackageWorkFolder();

// Copies the folder `package_folder` of the mounted package, with its
// sub-folders, into the folder `below` ("tmpModel" or "tmpSubProj") of the
// working folder `work`. False when an entry's name would leave its folder,
// something is already there, or a file could not be written.
bool UnpackPackageFolder(const std::string& work, const CString& package_folder, const char* below);

// Copies one file of the mounted package into `below` of `work` as `name`.
bool UnpackPackageFile(const std::string& work, const CString& package_file, const char* below, const CString& name);

// Removes the working folder and everything in it; a link in it is removed,
// never followed.
void RemovePackageWorkFolder(const std::string& work);
