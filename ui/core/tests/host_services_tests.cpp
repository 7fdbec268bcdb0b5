// Pictures, texts, sounds and files of a project in its folders and in a
// package, the file operations, the XML writers and the absent theme
// library; the project answers through a stand-in request handler.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "common/general_container.h"
#include "platform/files/folder_trust.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/wave/wave_out.h"
#include "platform/win32/memory.h"
#include "tests/support/responder_rules.h"
#include "tests/support/workbook_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_bytes.h"
#include "ui/core/file_operation.h"
#include "ui/core/host_requests.h"
#include "ui/core/package_files.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/theme_util.h"
#include "ui/core/wave_box.h"
#include "ui/core/xml_writer.h"
#include "ui/core/tests/cstring_text.h"

namespace {

// The open project as the queries give it.
struct stand_in_project {
  // 0 reads the project from its folders, 1 from a mounted package; answer() gives it out for
  // sub-code 131.
  int open_mode = 0;
  // Keyed by the sub-code of a 104 request. A key that is not set is answered with -1, so a test
  // has to fill in the folders it relies on.
  std::map<int, CString> texts;
  // Full paths inside the archive, looked up by their last part without regard to case.
  std::vector<CString> entries;  // package entries
  std::vector<std::pair<int, intptr_t>> asked;
};
// Shared by the whole file because the request handler is a plain function and can carry no state
// of its own. SetUp replaces it with a fresh one, so nothing passes from one test to the next.
stand_in_project project;

// Stands in for the project behind DelvoSetRequestHandler. It knows request 104 alone: sub-code
// 131 gives the mode, 109 finds a package entry, and other sub-codes look up a text. What it does
// not know is answered with -1. The type of `data` depends on the sub-code: a GENERALCONTAINER for
// 109, a CString for the texts.
int answer(int code, intptr_t sub, void* data) {
  project.asked.emplace_back(code, sub);
  if (code != 104) return -1;
  if (sub == 131) return project.open_mode;
  if (sub == 109) {
    // pData works both ways: it comes in as the bare name wanted and leaves pointing at the full
    // entry. That pointer leads into project.entries, so the vector must not change while the
    // caller still uses it.
    auto* request = static_cast<GENERALCONTAINER*>(data);
    const CString& name = *static_cast<CString*>(request->pData);
    for (CString& e : project.entries) {
      // An entry without a slash gives -1, so Mid(0) compares the whole of it.
      const int cut = e.ReverseFind(u'/');
      if (e.Mid(cut + 1).CompareNoCase(name) == 0) {
        request->pData = &e;
        return 1;
      }
    }
    // pData still points at the caller's own name here; the -1 is what tells a miss from a hit.
    return -1;
  }
  // find rather than operator[], so that asking for an unset text does not add an empty one, which
  // would then answer 0 instead of -1.
  auto it = project.texts.find(int(sub));
  if (it == project.texts.end()) return -1;
  *static_cast<CString*>(data) = it->second;
  // The length is the answer, so a text that is set but empty gives 0 and stays distinct from the
  // -1 of an unknown one.
  return it->second.GetLength();
}

// A 2 x 1 BMP: a red pixel and a blue one.
std::string tiny_bmp() {
  std::string b = "BM";
  // BMP fields are little-endian, so the low byte goes out first: 62 becomes 3E 00 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
  };
  // The file size: 14 bytes of file header, 40 of info header and 8 of pixels. The 54 two lines on
  // is where the pixels start, 14 + 40.
  u32(62);
  u32(0);
  u32(54);
  u32(40);
  u32(2);
  u32(1);
  // One plane, then 24 bits a pixel, so no palette stands between the headers and the pixels.
  u16(1);
  u16(24);
  u32(0);
  // The size of the pixel data: 2 pixels of 3 bytes are 6, and a BMP row is padded to a multiple
  // of 4, which makes 8.
  u32(8);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  // Pixels are stored blue, green, red, so 00 00 FF is the red one and FF 00 00 the blue one, with
  // two bytes of padding. The length is given because the literal starts with a zero byte and
  // would otherwise make an empty string.
  b += std::string("\x00\x00\xff\xff\x00\x00\x00\x00", 8);
  return b;
}


// The texts of the message boxes shown since the last call.
std::vector<std::u16string> message_boxes() {
  // Reading also empties the responder's log, entries of other kinds included, so a second call
  // sees only what was shown in between.
  std::vector<std::u16string> texts;
  for (const auto& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX) texts.push_back(e.text);
  plat_responder_clear_log();
  return texts;
}

// A project laid out twice, as folders under proj/ and as the mounted archive pack.dpk. A test
// chooses between them with project.open_mode. The handler, the pinned folder, the mount and the
// wave sink are global, so TearDown has to undo them.
class ProjectFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    project = stand_in_project{};
    DelvoSetRequestHandler(&answer);
    // The file operations' questions, unanswered.
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    // A failed ASSERT in SetUp skips the test body, so no test runs against a half-made project;
    // TearDown still runs.
    ASSERT_TRUE(UCODE_PHYSFS_init(nullptr));
    std::filesystem::create_directories(dir.file("proj/Images"));
    std::filesystem::create_directories(dir.file("proj/MultiMedia"));
    std::filesystem::create_directories(dir.file("proj/Screens"));
    // The keys are the sub-codes under which the folders are asked for. The paths end in a slash.
    project.texts[20] = cs(dir.file("proj/"));
    project.texts[10] = cs(dir.file("proj/Images/"));
    project.texts[66] = cs(dir.file("proj/MultiMedia/"));
    project.texts[23] = cs(dir.file("proj/Screens/"));
    dir.write("proj/Images/flag.bmp", tiny_bmp());
    // 400 bytes of sound here against 300 in the package's file of the same name, so the recorded
    // length tells which of the two was played.
    dir.write("proj/MultiMedia/ding.wav", delvo_test::wav_bytes(std::string(400, '\x40')));
    dir.write("proj/Screens/Main.QNN", "screen");
    // Its folder is the project's own, as opening the project pins it.
    plat_set_project_folder(plat_pin_folder(dir.file("proj/")));
    // The contents are picked for the edge cases: a text with a byte order mark and a two-byte
    // letter, one with a zero byte in the middle (hence its explicit length of 5), a picture with
    // two extensions and an entry of no bytes.
    ASSERT_NO_THROW(delvo_test::write_zip(dir.file("pack.dpk"), {{"Pack/Images/flag.ico.bmp", tiny_bmp()},
                                                     {"Pack/Texts/notes.txt", "\xEF\xBB\xBFH\xC3\xA9llo"},
                                                     {"Pack/Texts/plain.txt", std::string("ab\0cd", 5)},
                                                     {"Pack/Sounds/ding.wav", delvo_test::wav_bytes(std::string(300, '\x20'))},
                                                     {"Pack/Screens/Main.QNN", "packed screen"},
                                                     {"Pack/Screens/empty.QNN", ""}}, true));
    ASSERT_TRUE(UCODE_PHYSFS_mount(cs(dir.file("pack.dpk")), u"", 1));
    // What sub-code 109 can find. empty.QNN is left out, so it can be reached only by its full
    // path in the archive.
    project.entries = {u"Pack/Images/flag.ico.bmp", u"Pack/Texts/notes.txt", u"Pack/Texts/plain.txt",
                       u"Pack/Sounds/ding.wav", u"Pack/Screens/Main.QNN"};
  }
  // Runs before the temporary folder, a member, is destroyed, so the package is let go while its
  // file still exists.
  void TearDown() override {
    plat_set_project_folder({});
    UCODE_PHYSFS_deinit();
    DelvoSetRequestHandler(nullptr);
    plat_responder_clear_rules();
    plat_wave_set_sink(nullptr);
  }
  delvo_test::temp_dir dir;
};

TEST_F(ProjectFiles, PicturesLoadFromTheFoldersAndFromThePackage) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    project.open_mode = mode;
    HBITMAP bitmap = nullptr;
    // The package's picture has .ico in the middle of its name; it still has to load as the BMP
    // that its last extension says.
    const CString name = mode == 0 ? CString(u"flag.bmp") : CString(u"flag.ico.bmp");
    // 0 is the answer for a picture that was loaded, unlike the file operations below, where 1
    // means done.
    EXPECT_EQ(DelvoLoadImage(&name, &bitmap), 0);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 1);
    DeleteObject(bitmap);
    // A made-up handle that is only compared, never used as a bitmap, so a write to it by the
    // failing call would show.
    auto* untouched = reinterpret_cast<HBITMAP>(uintptr_t(0x1234));
    HBITMAP kept = untouched;
    const CString missing = u"nowhere.png";
    DelvoLoadImage(&missing, &kept);
    EXPECT_EQ(kept, untouched) << "a picture that is not found leaves the handle";
  }
  // Case does not matter and both spellings of JPEG give one type; an extension that is not known
  // gives 0.
  struct named {
    const char16_t* name;
    int type;
  } names[] = {{u"a.jpeg", 3}, {u"a.JPG", 3}, {u"delvo.sys", 1}, {u"a.TIFF", 6}, {u"a.ico", 5}, {u"a.xyz", 0}};
  for (const auto& n : names) EXPECT_EQ(PictureTypeOfName(n.name), n.type);
}

TEST_F(ProjectFiles, TextsFromThePackageConvertToTheUnitsTheyHold) {
  project.open_mode = 1;
  // Asked for in capitals while the archive holds notes.txt: the project's answer to sub-code 109
  // supplies the entry's real path. The caller owns the file that comes back.
  std::unique_ptr<CPhysfsMemFile> notes(DelvoOpenFileFromArchive(u"NOTES.TXT", 1));
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->GetEncoding(), 4);
  const std::u16string expected = u"\uFEFFH\u00E9llo";
  // The entry's 9 bytes (3 of mark, 1 for H, 2 for the accented letter, 3 for llo) become 6 units,
  // so 12 bytes; twice the bytes would be 18.
  ASSERT_EQ(notes->GetLength(), expected.size() * 2) << "the length is the units converted, not twice the bytes";
  std::u16string text(expected.size(), u'\0');
  notes->Read(text.data(), UINT(text.size() * 2));
  EXPECT_EQ(text, expected);

  std::unique_ptr<CPhysfsMemFile> cut(DelvoOpenFileFromArchive(u"plain.txt", 1));
  ASSERT_TRUE(cut);
  // Only "ab" comes before the zero byte: 2 units of 2 bytes.
  EXPECT_EQ(cut->GetLength(), 4u) << "conversion stops at a zero byte";
  // With 0 as the second argument the bytes stay as stored, so all 5 are there, the zero among
  // them.
  std::unique_ptr<CPhysfsMemFile> raw(DelvoOpenFileFromArchive(u"plain.txt", 0));
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->GetEncoding(), 1);
  EXPECT_EQ(raw->GetLength(), 5u);
  BYTE b = 0;
  // Offsets count from 0 and include the zero byte at 2, so 3 is 'c'. Offset 5 is the first one
  // past the end and is refused with 0.
  EXPECT_EQ(raw->GetByteAt(&b, 3), 1);
  EXPECT_EQ(b, 'c');
  EXPECT_EQ(raw->GetByteAt(&b, 5), 0);
  EXPECT_EQ(DelvoOpenFileFromArchive(u"absent.txt", 1), nullptr);

  HGLOBAL screen = nullptr;
  // This one takes the entry's full path, not a bare name, and hands over a global memory block
  // that the caller must free.
  ASSERT_EQ(ReadPackageScreen(u"Pack/Screens/Main.QNN", &screen), 1);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(screen)), 13), "packed screen");
  GlobalUnlock(screen);
  GlobalFree(screen);
  // An entry without bytes counts as a failure, though it exists in the archive.
  EXPECT_EQ(ReadPackageScreen(u"Pack/Screens/empty.QNN", &screen), 0);
}

TEST_F(ProjectFiles, SoundsByNameAnswerOneWhenQueuedInEveryMode) {
  // The test keeps its own share of the sink so that it can read the records after the player has
  // used it.
  auto sink = std::make_shared<plat_wave_recording_sink>();
  plat_wave_set_sink(sink);
  CWaveBox player;
  project.open_mode = 1;
  EXPECT_EQ(PlaySoundByName(&player, u"ding.wav"), 1) << "queued from the package";
  player.WaitForWorkerPass();
  project.open_mode = 0;
  // With the file gone from the folder, only the sound kept from the package's playing can satisfy
  // the next call.
  std::filesystem::remove(dir.file("proj/MultiMedia/ding.wav"));
  EXPECT_EQ(PlaySoundByName(&player, u"DING.WAV"), 1) << "from the bank, without the disk";
  EXPECT_EQ(PlaySoundByName(&player, u"absent.wav"), -1);
  project.open_mode = 1;
  EXPECT_EQ(PlaySoundByName(&player, u"absent.wav"), -1);
  // Two spellings of one name and two misses leave a single sound in the bank.
  EXPECT_EQ(player.GetSoundCount(), 1);
  // The calls above only queue; the records are read after the worker has had its pass.
  player.WaitForWorkerPass();
  const auto played = sink->records();
  ASSERT_GE(played.size(), 1u);
  // 300 bytes, so the first sound came from the package and not from the 400-byte file in the
  // folder.
  EXPECT_EQ(played[0].bytes.size(), 300u);
}

TEST_F(ProjectFiles, WholeFilesComeInOneKindOfBufferFromFoldersAndPackages) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    project.open_mode = mode;
    // A project in folders is asked by bare file name, a package by the entry's full path.
    CString name = mode == 0 ? CString(u"Main.QNN") : CString(u"Pack/Screens/Main.QNN");
    GENERALCONTAINER request;
    request.pData = &name;
    // Operation 14 reads a whole file: the name goes in through pData, the buffer comes back in
    // pName and its length in nCode. The buffer must go back through FreeFileOperationBuffer,
    // whichever source it came from.
    ASSERT_EQ(FileOperation(14, &request), 1);
    const std::string expected = mode == 0 ? "screen" : "packed screen";
    ASSERT_EQ(request.nCode, intptr_t(expected.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(request.pName), expected.size()), expected);
    FreeFileOperationBuffer(request.pName);
  }
  // The loop ended in mode 1, so this name is still looked up in the package.
  CString empty = u"Pack/Screens/empty.QNN";
  GENERALCONTAINER request;
  request.pData = &empty;
  EXPECT_EQ(FileOperation(14, &request), 0);
  CString nothing = u"nothing.txt";
  project.open_mode = 0;
  request.pData = &nothing;
  EXPECT_EQ(FileOperation(14, &request), 0);
  EXPECT_EQ(FileOperation(5, &request), 0);
}

TEST_F(ProjectFiles, CopyRenameAndDeleteInsideTheProjectAskNothing) {
  CString from = cs(dir.file("proj/Screens/Main.QNN")), to = cs(dir.file("proj/copy.QNN"));
  GENERALCONTAINER r;
  // For operations on two files pData holds the source and pName the target.
  r.pData = &from;
  r.pName = &to;
  EXPECT_EQ(FileOperation(1, &r), 1);
  EXPECT_EQ(dir.read("proj/copy.QNN"), "screen");
  CString renamed = cs(dir.file("proj/renamed.QNN"));
  r.pData = &to;
  r.pName = &renamed;
  // 10 renames and 2 deletes a file, so the copy made above is gone afterwards.
  EXPECT_EQ(FileOperation(10, &r), 1);
  r.pData = &renamed;
  EXPECT_EQ(FileOperation(2, &r), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("proj/renamed.QNN")));
  CString folder = cs(dir.file("proj/made"));
  r.pData = &folder;
  EXPECT_EQ(FileOperation(8, &r), 1);
  EXPECT_EQ(FileOperation(11, &r), 1);
  CString screens = cs(dir.file("proj/Screens"));
  r.pData = &screens;
  EXPECT_EQ(FileOperation(2, &r), 0) << "files only: a folder is not deleted";
  // Operation 3 takes the folder together with what is in it, here Main.QNN.
  EXPECT_EQ(FileOperation(3, &r), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("proj/Screens")));
  // All the paths lie under the folder pinned in SetUp, which is why no question came up.
  EXPECT_TRUE(message_boxes().empty());
}

// Whatever asks (a script, a plug-in), an operation that changes a file
// outside the project's folders is asked about once, and nobody answering
// is No; a package's project is only the folder it was unpacked into, not
// the folder where the package lies. "../" and a link out of the project
// lead outside too.
TEST_F(ProjectFiles, ChangesOutsideTheProjectAreAskedAndNoWithoutAnAnswer) {
  std::filesystem::create_directories(dir.file("work/tmpModel"));
  std::filesystem::create_directories(dir.file("elsewhere"));
  std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("proj/link"));
  dir.write("beside.txt", "beside the package");
  dir.write("elsewhere/victim.txt", "victim");
  // `first` goes into pData and `second` into pName; an empty `second` leaves pName unset. Either
  // side being outside is enough for a question: "copy over" has only its target outside, "rename
  // out" only its source, which would vanish from there.
  const struct {
    const char* what;
    int mode;  // 0 a project in its folder, 1 a package
    int sub;
    std::string first, second;
    std::string gone;  // the file the operation would change
  } rows[] = {
      {"delete", 0, 2, dir.file("beside.txt"), "", "beside.txt"},
      {"delete through ../", 0, 2, dir.file("proj/../beside.txt"), "", "beside.txt"},
      {"delete through a link", 0, 2, dir.file("proj/link/victim.txt"), "", "elsewhere/victim.txt"},
      {"copy over", 0, 1, dir.file("proj/Screens/Main.QNN"), dir.file("elsewhere/victim.txt"), "elsewhere/victim.txt"},
      {"rename out", 0, 10, dir.file("elsewhere/victim.txt"), dir.file("proj/taken.txt"), "elsewhere/victim.txt"},
      {"move out", 0, 9, dir.file("elsewhere"), dir.file("proj/taken"), "elsewhere/victim.txt"},
      {"delete a tree", 0, 3, dir.file("elsewhere"), "", "elsewhere/victim.txt"},
      {"a package's delete beside it", 1, 2, dir.file("beside.txt"), "", "beside.txt"},
      {"a package's delete in the folder around it", 1, 2, dir.file("proj/Screens/Main.QNN"), "", "proj/Screens/Main.QNN"},
  };
  // The project's folders as the queries give them: a package's project
  // folder is where the package lies, its model folder where it was unpacked.
  const auto open_as = [&](int mode) {
    project.open_mode = mode;
    // For a package this is the folder around it, which also contains proj/. The last row shows
    // that lying under this folder does not make a file the project's own.
    project.texts[20] = cs(dir.file(mode == 1 ? "" : "proj/"));
    project.texts[16] = cs(dir.file(mode == 1 ? "work/tmpModel/" : "proj/Model/"));
    plat_set_project_folder(plat_pin_folder(dir.file(mode == 1 ? "work/" : "proj/")));
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    open_as(row.mode);
    // Compared after the refused operation, so a file emptied or overwritten is caught as well as
    // a deleted one.
    const std::string before = dir.read(row.gone);
    CString first = cs(row.first), second = cs(row.second);
    GENERALCONTAINER r;
    r.pData = &first;
    if (!row.second.empty()) r.pName = &second;
    // Emptied for each row, so that exactly one question can be counted for its operation.
    plat_responder_clear_log();
    EXPECT_EQ(FileOperation(row.sub, &r), 0);
    const std::vector<std::u16string> asked = message_boxes();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(u"outside the project's folders"), std::u16string::npos);
    EXPECT_EQ(dir.read(row.gone), before);
  }
  // In the folder the package was unpacked into nothing is asked.
  dir.write("work/tmpModel/old.run", "run");
  // The last row opened the project as a package and that still holds here; a row of mode 0 added
  // at the end would change what this checks.
  CString old_run = cs(dir.file("work/tmpModel/old.run"));
  GENERALCONTAINER r;
  r.pData = &old_run;
  EXPECT_EQ(FileOperation(2, &r), 1);
  EXPECT_TRUE(message_boxes().empty());
  // Answered Yes, the change is made.
  open_as(0);
  // Added only now, since the rows above depend on nobody answering. TearDown clears the rule
  // again.
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)}));
  CString beside = cs(dir.file("beside.txt"));
  r.pData = &beside;
  EXPECT_EQ(FileOperation(2, &r), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("beside.txt")));
}

// The project's folder is the one pinned when it opened: moved away, with a
// link to another folder put where it was, nothing through its path is the
// project's own any more, and a change there is asked about.
TEST_F(ProjectFiles, AProjectFolderSwappedAfterOpeningIsNotItsOwn) {
  std::filesystem::create_directories(dir.file("elsewhere"));
  dir.write("elsewhere/victim.txt", "victim");
  // SetUp pinned the folder before this, so the swap happens under a project that is already open.
  // The path stays the same while the folder behind it becomes another.
  std::filesystem::rename(dir.file("proj"), dir.file("proj.old"));
  std::filesystem::create_directory_symlink(dir.file("elsewhere"), dir.file("proj"));
  CString victim = cs(dir.file("proj/victim.txt"));
  GENERALCONTAINER r;
  r.pData = &victim;
  EXPECT_EQ(FileOperation(2, &r), 0);
  const std::vector<std::u16string> asked = message_boxes();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find(u"outside the project's folders"), std::u16string::npos);
  // Read by its real path, to show that the deletion did not reach through the link.
  EXPECT_EQ(dir.read("elsewhere/victim.txt"), "victim");
}

TEST_F(ProjectFiles, ListingsAndTheProjectFolders) {
  CStringArray entries;
  GENERALCONTAINER request;
  // The names are put into the caller's array, without the folder in front.
  request.pList = &entries;
  EXPECT_EQ(ListArchiveFolder(u"Pack/Texts", &request), 1);
  ASSERT_EQ(entries.GetSize(), 2);
  EXPECT_EQ(entries[0], CString(u"notes.txt"));

  std::filesystem::create_directories(dir.file("proj/Screens/Sub"));
  dir.write("proj/Screens/Sub/Other.qnn", "x");
  dir.write("proj/Screens/readme.txt", "x");
  CStringArray found;
  found.Add(u"old.txt");
  const CString folder = cs(dir.file("proj/Screens/")), extension = u".QNN";
  EXPECT_EQ(FindFilesByExtension(&folder, &extension, found, 1), 2);
  // Just two files in the tree end in .qnn, so a 3 has to count names already in the list: the 2
  // from the first call and Main.QNN once more. The answer is the size of the list, and this call
  // adds to it without clearing it.
  EXPECT_EQ(FindFilesByExtension(&folder, &extension, found, 0), 3) << "without recursion the sub-folder stays out";

  CString where;
  // A bare name is enough: the folder is found through the project's answers and the full path is
  // written to `where`.
  EXPECT_EQ(FindProjectFile(u"ding.wav", where), 1);
  EXPECT_EQ(where, cs(dir.file("proj/MultiMedia/ding.wav")));
  EXPECT_EQ(FindProjectFile(u"absent.wav", where), 0);
}

TEST(HostUtilities, TextHelpers) {
  CString out;
  // The replacement contains the text searched for, so the scan must go on after what it inserted:
  // each "a" becomes "ab" once. Searching the result again would never end.
  ReplaceNoCaseScan(out, u"aXa", u"A", u"ab");
  EXPECT_EQ(out, CString(u"abXab"));
  const CString text = u"a,\"b,c\",d";
  // The commas stand at 1, 4 and 7, and the one at 4 is inside the quotes. From 0 the first hit is
  // 1; from 2 the quoted one is passed over and 7 is found.
  EXPECT_EQ(FindCharOutsideQuotes(&text, 0, u','), 1);
  EXPECT_EQ(FindCharOutsideQuotes(&text, 2, u','), 7);
  EXPECT_EQ(ReverseFindCharOutsideQuotes(text, u','), 7);
  EXPECT_EQ(FindNoCase(&text, u"B,C"), 3);
  float values[] = {3, -1, 2};
  SortFloats(values, 3);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[2], 3);
  for (int i = 0; i < 20; ++i) {
    // The bounds are given larger first and must still work as a range. The value is random, hence
    // the repeated draws.
    const float r = RandomBetween(5, 2);
    EXPECT_GE(r, 2);
    EXPECT_LE(r, 5);
  }
}

TEST(XmlWriters, ElementLinesAndCommandLists) {
  std::ostringstream out;
  // The last argument is the indent in spaces. The value 255 below is written as a number, not as
  // a character, and 0.1f comes out as 0.1 without the digits of its rounding.
  XmlWriteInt(out, u"nSubType", 7, 6);
  XmlWriteString(out, u"strCmd", u"a<b&c>\"d", 0);
  XmlWriteChar(out, u"lfItalic", 255, 0);
  XmlWriteBool(out, u"bOn", true, 0);
  XmlWriteFloat(out, u"fValue", 0.1f, 0);
  EXPECT_EQ(out.str(),
            "      <nSubType>7</nSubType>\n<strCmd>a&lt;b&amp;c&gt;&quot;d</strCmd>\n<lfItalic>255</lfItalic>\n"
            "<bOn>1</bOn>\n<fValue>0.1</fValue>\n");
  std::ostringstream commands;
  // The three fields come out as nSubType, strCmd and Type, in that order.
  XML_COMMAND one{2, u"SIMULATE>RUN", 4};
  // The list only points at `one`, which has to outlive the call. The indent starts at 2 and grows
  // by 2 a level: 4 for commands, 6 for cmd, 8 for its fields.
  XmlWriteCommands(commands, u"cmdActivation", XML_COMMAND_LIST{1, &one, 1}, 2);
  EXPECT_EQ(commands.str(),
            "  <cmdActivation>\n    <bContinueIfFalse>1</bContinueIfFalse>\n    <commands>\n      <cmd ID=\"0\">\n"
            "        <nSubType>2</nSubType>\n        <strCmd>SIMULATE&gt;RUN</strCmd>\n        <Type>4</Type>\n"
            "      </cmd>\n    </commands>\n  </cmdActivation>\n");
}

TEST(Themes, WithoutTheThemeLibraryEveryOperationFails) {
  CThemeUtil theme;
  EXPECT_FALSE(theme.IsLoaded());
  // The window handle is made up; without the library the call has to answer 0 all the same.
  EXPECT_EQ(theme.OpenTheme(reinterpret_cast<HWND>(uintptr_t(1)), u"TAB"), 0);
  int value = 0;
  EXPECT_EQ(theme.GetThemeInt(4, 1, 2401, &value), 0);
  EXPECT_EQ(theme.GetCurrentThemeName(nullptr, 0, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(theme.LoadThemeBitmap(u"blue\\normal.bmp"), nullptr);
  // Making the resource name needs no library: the backslash and the dot each become an
  // underscore.
  EXPECT_EQ(CThemeUtil::ThemeBitmapName(u"blue\\normal.bmp"), CString(u"blue_normal_bmp"));
}

}  // namespace
