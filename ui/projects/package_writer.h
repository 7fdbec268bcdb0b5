#pragma once
// CPackageWriter: writes a package (a zip archive) from files of a project
// folder. Entries are named by their path below the project folder with "/"
// between the folders (never "\"), stored as they are when their names say
// they are compressed already (".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj",
// ".gz", ".tgz", ".dpk") and deflated otherwise. The archive is written under
// a temporary name beside the package and takes the package's name only when
// it was closed complete: a failure leaves no partial package, and an older
// package of that name stays as it was. Temporaries that publishers killed
// mid-write left beside the package are removed when the next one starts.
#include "platform/framework/afx.h"

class CPackageWriter {
 public:
  enum add_result {
    added = 0,
    cannot_open = 512,  // the zip library's "could not open" answer
    refused = 513,      // a link, a folder, or a path outside the project folder
    write_failed = 514  // the archive itself could not be written
  };

  CPackageWriter() = default;
  ~CPackageWriter();
  CPackageWriter(const CPackageWriter&) = delete;
  CPackageWriter& operator=(const CPackageWriter&) = delete;

  // Names longer than this (in UTF-16 units) are refused, never cut.
  static constexpr int MAX_ENTRY_NAME = 259;

  // Whether an entry of that name is stored without compression.
  static bool IsStoredByName(const CString& name);
  // The entry name of `full_path` below `root` (a folder ending in a
  // separator): "/" separators; empty when the path does not lie inside
  // the folder, climbs out of it or is too long.
  static CString EntryName(const CString& root, const CString& full_path);

  // Starts the archive for `package`: FALSE when the temporary file cannot
  // be made.
  BOOL Create(const CString& package);
  BOOL IsOpen() const { return m_zip != nullptr; }
  // Adds the file at `full_path` as `entry` (a name EntryName gave).
  add_result AddFile(const CString& full_path, const CString& entry);
  // Closes the archive and puts it in the package's place: FALSE (and
  // nothing at the package's name changed) when that fails.
  BOOL Commit();
  // Drops the temporary archive.
  void Abandon();

 private:
  void* m_zip = nullptr;
  CString m_package;
  std::string m_temp;  // native path of the temporary archive
  bool m_failed = false;
};
