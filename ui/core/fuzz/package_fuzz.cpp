// Fuzzing packages over the package layer: every input is mounted as a
// package and walked as the core walks one: each name judged as a package
// entry, folders listed level by level (no deeper than the package limits),
// each file's size and time asked, read through a handle in pieces, taken
// into memory (small files) and as the core's memory file with its text
// conversion, and keys of each project file read by the in-package profile
// reader and the whole file through the core's reader of one package file.
// Reads stop at a budget, so a package that claims more than it holds is a
// finding only when the layer trusts the claim. The seeds are packages the
// test zip writer made, stored and deflated, and packages whose files
// inflate past the size their directory declares. Nothing may crash or
// read outside what it was given.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/fuzz/fuzz_folder.h"
#include "platform/text/unicode.h"
#include "tests/support/inflating_zip.h"
#include "tests/support/workbook_writer.h"
#include "ui/core/open_file.h"
#include "ui/core/package_entry.h"
#include "ui/core/package_files.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/project.h"

namespace {

constexpr int64_t READ_BUDGET = 8 << 20;
constexpr int64_t MEMORY_FILE_SIZE = 1 << 20;
constexpr int MOST_ENTRIES = 2000;

struct walk_state {
  int64_t read = 0;
  int entries = 0;
};

void read_file(const CString& inside, walk_state& w) {
  const int64_t size = UCODE_PHYSFS_GetFileSize(inside.GetString());
  UCODE_PHYSFS_getLastModTime(inside.GetString());
  if (PHYSFS_File* f = UCODE_PHYSFS_openRead(inside.GetString())) {
    UCODE_PHYSFS_fileLength(f);
    char piece[4096];
    int64_t got = 0;
    while (w.read < READ_BUDGET && (got = UCODE_PHYSFS_read(f, piece, 1, sizeof piece)) > 0) w.read += got;
    UCODE_PHYSFS_close(f);
  }
  if (size > 0 && size <= MEMORY_FILE_SIZE && w.read < READ_BUDGET) {
    void* bytes = nullptr;
    const int64_t taken = UCODE_PHYSFS_ExtractFileToMemory(inside.GetString(), &bytes, 0);
    if (taken > 0 && bytes) {
      w.read += taken;
      // The core's memory file with its text conversion, as project and
      // settings texts are read.
      CPhysfsMemFile file(static_cast<BYTE*>(bytes), UINT(taken), 1);
      BYTE b = 0;
      for (UINT at = 0; at < file.GetDataSize() && at < 64; ++at) file.GetByteAt(&b, at);
    } else {
      UCODE_PHYSFS_FreeFileMemoryBuffer(&bytes);
    }
  }
  if (w.read < READ_BUDGET) {
    std::string whole;
    ReadPackageEntry(inside, whole, MEMORY_FILE_SIZE);
    w.read += int64_t(whole.size());
  }
  CString lower = inside;
  lower.MakeLower();
  if (lower.GetLength() > 4 && (lower.Right(4) == u".qnp" || lower.Right(4) == u".qpr")) {
    CString value;
    for (const auto& [section, key] : {std::pair{u"VERSION", u"major"}, std::pair{u"PROPERTIES", u"title"},
                                       std::pair{u"SCREENS", u"Screen1"}, std::pair{u"MODEL", u"model file"}})
      ReadPackageProfileString(section, key, value, inside);
  }
}

void walk(const CString& folder, int depth, walk_state& w) {
  char16_t** names = UCODE_PHYSFS_enumerateFiles(folder.GetString());
  if (!names) return;
  for (char16_t** p = names; *p && w.entries < MOST_ENTRIES; ++p, ++w.entries) {
    const CString entry = *p;
    IsSafePackageEntry(entry);
    const CString inside = folder.IsEmpty() || folder == u"/" ? entry : folder + u"/" + entry;
    if (UCODE_PHYSFS_isDirectory(inside.GetString())) {
      if (depth < PackageLimits().depth) walk(inside, depth + 1, w);
    } else {
      read_file(inside, w);
    }
  }
  UCODE_PHYSFS_freeList(names);
}

const std::vector<std::vector<std::pair<std::string, std::string>>>& packages() {
  static const std::vector<std::vector<std::pair<std::string, std::string>>> all = {
      {{"Sample.qnp", ";Delvo project file\r\n[VERSION]\r\nmajor=51\r\nminor=468\r\n[PROPERTIES]\r\ntitle=Packaged\r\n"
                      "[MODEL]\r\ndir=model\r\nmodel file=m.qpm\r\n[SCREENS]\r\nScreen1=Main.qnn\r\n"},
       {"model/m.qpm", "model bytes"},
       {"model/data/inputs.txt", "1 2 3"},
       {"SubProjects/Part/Part.qnp", "[VERSION]\r\nmajor=51\r\n"},
       {"Screens/Main.qnn", std::string("\x01\x02\x00\x03", 4)}},
      {{"keys.qpr", "[Other]\r\nNote=[Screens]\r\n[screens]\r\nScreen1=Right.qnn\r\n"},
       {"Screens/\xF0\x9D\x84\x9E.txt", "clef"},
       {"empty.txt", ""}},
      {{"a/b/c/d/deep.txt", std::string(3000, 'x')}, {"utf16.qnp", std::string("\xFF\xFE[\0V\0]\0", 8)}},
  };
  return all;
}

bool start() {
  delvo_fuzz::private_folder();
  UCODE_PHYSFS_init(nullptr);
  int n = 0;
  for (const auto& parts : packages())
    for (bool deflate : {false, true}) {
      const std::string path = delvo_fuzz::file_in_folder("seed.dpk");
      delvo_test::write_zip(path, parts, deflate);
      delvo_fuzz::write_seed("package" + std::to_string(++n) + ".dpk", delvo_test::read_file_bytes(path));
    }
  // Files whose streams inflate past what the directory declares for them
  // (a megabyte of zeros behind each file's real bytes).
  const std::string path = delvo_fuzz::file_in_folder("seed.dpk");
  std::vector<delvo_test::inflating_entry> inflating;
  for (const auto& [name, bytes] : packages()[0])
    inflating.push_back({name, bytes, uint64_t(1) << 20, std::max<uint64_t>(bytes.size(), 1)});
  delvo_test::write_inflating_zip(path, {}, inflating);
  delvo_fuzz::write_seed("inflating.dpk", delvo_test::read_file_bytes(path));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  delvo_fuzz::clear_private_folder();
  delvo_fuzz::put_file("input.dpk", delvo_fuzz::bytes_of(data, size));
  const std::u16string package = plat_utf8_to_utf16(delvo_fuzz::file_in_folder("input.dpk"));
  if (UCODE_PHYSFS_mount(package.c_str(), u"input.dpk", 1)) {
    walk_state w;
    walk(u"input.dpk", 0, w);
    UCODE_PHYSFS_deinit();
    UCODE_PHYSFS_init(nullptr);
  }
  return 0;
}
