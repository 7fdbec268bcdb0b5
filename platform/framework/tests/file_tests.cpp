// CFile on the layer's path rules, CMemFile growth and attachment,
// CStdioFile lines, CFileFind, and archives over real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/framework/tests/archive_support.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

using namespace archive_test;

namespace {

// Checks the file classes by their effect on real files: data goes in through one side, the class
// or the directory helper, and is compared on the other. The archive tests do the same over files
// and over byte vectors. Writers sit in inner blocks because their data must reach the disk before
// it is read back. An archive is declared after its CFile so that it is destroyed, and flushed,
// while the file is still open.
CString native(const delvo_test::temp_dir& dir, const std::string& name) { return CString(dir.file(name)); }

// Puts the low byte of each unit first, so U+FEFF becomes FF FE.
bytes utf16le(const std::u16string& text) {
  bytes out;
  for (char16_t u : text) {
    out.push_back(BYTE(u));
    out.push_back(BYTE(u >> 8));
  }
  return out;
}

TEST(CFile, CreateWriteReadOnTheLayersPathRules) {
  delvo_test::temp_dir dir;
  // The relative paths below resolve inside the temporary directory while this object lives.
  delvo_test::scoped_current_directory here(dir.path());
  ASSERT_TRUE(CreateDirectoryW(u"Screens", nullptr));
  {
    CFile f(u"SCREENS\\Menu.Bin", CFile::modeCreate | CFile::modeWrite);
    f.Write("hello", 5);
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(f.GetFileName(), CString(u"Menu.Bin"));
    EXPECT_EQ(f.GetFileTitle(), CString(u"Menu"));
    f.Close();
  }
  EXPECT_EQ(dir.read("Screens/Menu.Bin"), "hello");  // created as written, in the existing folder
  // Neither the case nor the slash matches the path used to create the file, yet the same file
  // opens.
  CFile f(u"screens/menu.bin", CFile::modeRead);
  char buf[8] = {};
  EXPECT_EQ(f.Read(buf, 8), 5u);
  EXPECT_EQ(std::string(buf, 5), "hello");
  // At the end of the file Read returns 0 and does not throw.
  EXPECT_EQ(f.Read(buf, 8), 0u);
  // Two back from the end of five bytes is position 3, which leaves two bytes for the next read.
  EXPECT_EQ(f.Seek(-2, CFile::end), 3u);
  EXPECT_EQ(f.Read(buf, 8), 2u);
  EXPECT_THROW(f.Seek(-10, CFile::begin), CFileException);
}

TEST(CFile, NoTruncateKeepsTheRestAndErrorsCarryErrno) {
  delvo_test::temp_dir dir;
  dir.write("a.dat", "0123456789");
  {
    // With modeNoTruncate an existing file keeps its contents, so writing two bytes replaces the
    // first two of ten and leaves eight.
    CFile f(native(dir, "a.dat"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    f.Write("AB", 2);
  }
  EXPECT_EQ(dir.read("a.dat"), "AB23456789");
  { CFile f(native(dir, "a.dat"), CFile::modeCreate | CFile::modeWrite); }
  // Without modeNoTruncate, opening with modeCreate empties the file even though nothing is
  // written.
  EXPECT_EQ(dir.read("a.dat"), "");

  CFile missing;
  CFileException error;
  // Open reports failure through its return value and the exception object passed in; the
  // constructor at the end of this test throws instead.
  EXPECT_FALSE(missing.Open(native(dir, "x.dat"), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_lOsError, ENOENT);
  EXPECT_EQ(error.m_strFileName, native(dir, "x.dat"));
  // A missing folder gives badPath, not fileNotFound, and modeCreate does not create the folder.
  EXPECT_FALSE(missing.Open(native(dir, "nope\\x.dat"), CFile::modeCreate | CFile::modeWrite, &error));
  EXPECT_EQ(error.m_cause, CFileException::badPath);
  EXPECT_FALSE(missing.Open(CString(dir.path()), CFile::modeRead, &error));  // a folder
  EXPECT_EQ(error.m_cause, CFileException::accessDenied);
  EXPECT_THROW(CFile(native(dir, "none.dat"), CFile::modeRead), CFileException);
}

TEST(CFile, StatusRenameRemove) {
  delvo_test::temp_dir dir;
  dir.write("Data.txt", "12345");
  CFileStatus status;
  ASSERT_TRUE(CFile::GetStatus(native(dir, "DATA.TXT"), status));
  EXPECT_EQ(status.m_size, 5u);
  EXPECT_EQ(status.m_attribute & CFile::directory, 0);
  // The query was in capitals, but the full name comes back with the case used on disk.
  EXPECT_EQ(CString(status.m_szFullName), native(dir, "Data.txt"));
  EXPECT_GT(status.m_mtime.GetTime(), 0);
  EXPECT_FALSE(CFile::GetStatus(native(dir, "none"), status));
  ASSERT_TRUE(CFile::GetStatus(CString(dir.path()), status));
  EXPECT_NE(status.m_attribute & CFile::directory, 0);

  dir.write("other.txt", "x");
  // Rename will not replace an existing file, and the source survives the failure for the next
  // call to move.
  EXPECT_THROW(CFile::Rename(native(dir, "data.txt"), native(dir, "other.txt")), CFileException);
  CFile::Rename(native(dir, "data.txt"), native(dir, "moved.txt"));
  EXPECT_EQ(dir.read("moved.txt"), "12345");
  CFile::Remove(native(dir, "MOVED.TXT"));
  EXPECT_FALSE(CFile::GetStatus(native(dir, "moved.txt"), status));
  EXPECT_THROW(CFile::Remove(native(dir, "moved.txt")), CFileException);
}

TEST(CMemFile, GrowsByItsStepAndAttachedBlocksDoNot) {
  CMemFile grown;
  std::vector<BYTE> data(1500, 7);
  grown.Write(data.data(), 1500);
  EXPECT_EQ(grown.GetLength(), 1500u);
  grown.Seek(2000, CFile::begin);  // a write past the end fills the gap with zeros
  grown.Write("x", 1);
  EXPECT_EQ(grown.GetLength(), 2001u);
  // Byte 1600 lies in the gap between the 1500 bytes written and the one at position 2000.
  EXPECT_EQ(grown.GetBuffer()[1600], 0);
  // Detach hands the block to the caller and leaves the file empty; the caller must release it
  // with free.
  BYTE* block = grown.Detach();
  EXPECT_EQ(grown.GetLength(), 0u);
  std::free(block);

  BYTE fixed[4] = {1, 2, 3, 4};
  CMemFile attached(fixed, 4);
  EXPECT_EQ(attached.GetLength(), 4u);  // the block is the contents
  BYTE got[4] = {};
  // Eight bytes are asked for but the block holds four, so Read stops there and does not overrun
  // the four-byte array.
  EXPECT_EQ(attached.Read(got, 8), 4u);
  attached.SeekToBegin();
  attached.Write("ab", 2);
  EXPECT_EQ(fixed[1], 'b');
  // The position is 2, so three more bytes would need five. This block was attached without a
  // growth step and cannot grow.
  EXPECT_THROW(attached.Write("cde", 3), CMemoryException);
  // The block returned is the caller's own array, so here there is nothing to free.
  EXPECT_EQ(attached.Detach(), fixed);
}

TEST(CStdioFile, TextLinesIn1252AndBinaryUnits) {
  delvo_test::temp_dir dir;
  {
    CStdioFile f(native(dir, "t.txt"), CFile::modeCreate | CFile::modeWrite);
    f.WriteString(u"één\nzwei\n");
  }
  // Text mode writes é as the single byte E9 of code page 1252 and turns each LF into CR LF.
  EXPECT_EQ(dir.read("t.txt"), "\xE9\xE9n\r\nzwei\r\n");
  dir.write("t.txt", "one\r\ntwo\nlast");
  CStdioFile f(native(dir, "t.txt"), CFile::modeRead);
  CString line;
  std::vector<std::string> lines;
  while (f.ReadString(line)) lines.push_back(line.ToUtf8());
  // CR LF and a bare LF both end a line, and the last line counts although nothing ends it.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "last"}));

  {
    CStdioFile w(native(dir, "u.txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    w.WriteString(u"中\r\nx");
  }
  CStdioFile r(native(dir, "u.txt"), CFile::modeRead | CFile::typeBinary);
  ASSERT_TRUE(r.ReadString(line));
  EXPECT_EQ(line, CString(u"中"));
  // Binary mode reads UTF-16 units: the character, CR and LF make three units, six bytes.
  EXPECT_EQ(r.GetPosition(), 6u);
  ASSERT_TRUE(r.ReadString(line));
  EXPECT_EQ(line, CString(u"x"));
  EXPECT_FALSE(r.ReadString(line));
}

TEST(CFileFind, ListsMatchesWithPaths) {
  delvo_test::temp_dir dir;
  dir.write("b.mdl", "12");
  dir.write("A.MDL", "1");
  dir.write("c.txt", "");
  CFileFind find;
  std::vector<std::string> names;
  BOOL more = find.FindFile(native(dir, "*.mdl"));
  ASSERT_TRUE(more);
  while (more) {
    // FindFile only finds the first match. FindNextFile makes it current and tells whether another
    // follows, so the names must be read after this call, even when it returns false.
    more = find.FindNextFile();
    names.push_back(find.GetFileName().ToUtf8());
    EXPECT_EQ(find.GetFilePath(), native(dir, find.GetFileName().ToUtf8()));
    EXPECT_FALSE(find.IsDirectory());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.MDL", "b.mdl"}));
  EXPECT_EQ(find.GetLength(), 2u);  // the last entry stays current
  EXPECT_FALSE(find.FindFile(native(dir, "*.none")));
}

TEST(CArchiveOverFile, StoresWithoutTruncatingAndFlushPlacesTheFile) {
  delvo_test::temp_dir dir;
  {
    CFile f(native(dir, "custom.menu"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store, 4096);
    ar << 51 << 468 << CString(u"File");
  }  // the archive's destructor flushes
  // 51 is 33 00 00 00 and 468 is D4 01 00 00. The string follows as a Unicode mark FF FE FF, the
  // length 4 and four units: 4 + 4 + 4 + 8 = 20 bytes. The explicit length is needed because of
  // the embedded zeros, and the literal is split after \x04 so that the F is not read as part of
  // the escape.
  EXPECT_EQ(dir.read("custom.menu"), std::string("\x33\0\0\0\xD4\x01\0\0\xFF\xFE\xFF\x04" "F\0i\0l\0e\0", 20));

  CFile f(native(dir, "custom.menu"), CFile::modeRead);
  {
    CArchive ar(&f, CArchive::load);
    int version = 0;
    ar >> version;
    EXPECT_EQ(version, 51);
    // The whole 20-byte file is already in the buffer, and the int used four of them. Without the
    // Flush below, the file's own position would stay past the archive's.
    EXPECT_EQ(ar.BytesRemaining(), 16u);
    ar.Flush();  // the file is put back where the archive stands
  }
  EXPECT_EQ(f.GetPosition(), 4u);
}

TEST(CArchiveOverFile, ReadStringLineRules) {
  // Units: BOM a CR LF b CR c LF d CR, then an odd byte.
  const bytes data = utf16le(u"\uFEFFa\r\nb\rc\nd\r") + hex("41");
  loader in(data);
  std::vector<CString> lines;
  CString line;
  while (in.ar().ReadString(line)) lines.push_back(line);
  // CR LF, a lone CR and a lone LF each end one line. The odd last byte is half a unit and makes
  // no line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], CString(u"\uFEFFa"));  // the byte-order mark is kept
  EXPECT_EQ(lines[1], CString(u"b"));
  EXPECT_EQ(lines[2], CString(u"c"));
  EXPECT_EQ(lines[3], CString(u"d"));

  const bytes written = stored([](CArchive& ar) {
    ar.WriteString(u"x\r\n");
    ar.WriteString(u"");
  });
  // WriteString stores the bare units with no length or terminator, so the empty string adds
  // nothing.
  EXPECT_EQ(written, hex("78 00 0D 00 0A 00"));
}

TEST(CArchiveOverFile, ReadStringIntoABufferSplitsLongLines) {
  const bytes data = utf16le(u"\uFEFFa\r\nbcd\rc\nd\r") + hex("41");
  struct row {
    UINT max;
    std::vector<std::u16string> want;
  };
  // A line end right after a full buffer goes with it, so no empty line
  // follows a line that just fit.
  const row rows[] = {
      {100, {u"\uFEFFa", u"bcd", u"c", u"d"}},
      {3, {u"\uFEFFa", u"bc", u"d", u"c", u"d"}},
      {2, {u"\uFEFF", u"a", u"b", u"c", u"d", u"c", u"d"}},
  };
  for (const row& r : rows) {
    loader in(data);
    // The size includes the terminator: with 3, two units fit, so "bcd" arrives as "bc" and then
    // "d".
    std::vector<char16_t> buffer(r.max, u'#');
    std::vector<std::u16string> lines;
    while (char16_t* line = in.ar().ReadString(buffer.data(), r.max)) {
      EXPECT_EQ(line, buffer.data());
      lines.emplace_back(line);
    }
    EXPECT_EQ(lines, r.want) << r.max;
  }
  loader in(data);
  char16_t one[1];
  // One unit has room for the terminator alone, so no call could ever make progress.
  EXPECT_THROW(in.ar().ReadString(one, 1), CInvalidArgException);
}

TEST(CArchiveOverFile, LargeReadsAndWritesPassTheBuffer) {
  std::vector<BYTE> block(10000);
  // The pattern repeats every 256 bytes, so a shift by anything but a multiple of 256 shows up in
  // the comparison.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(i * 7);
  const bytes data = stored([&](CArchive& ar) {
    // The single bytes before and after the block show that small and large transfers keep their
    // order: 1 + 10000 + 1 = 10002.
    ar << BYTE(1);
    ar.Write(block.data(), static_cast<UINT>(block.size()));
    ar << BYTE(2);
  });
  ASSERT_EQ(data.size(), 10002u);
  loader in(data);
  BYTE first = 0, last = 0;
  std::vector<BYTE> back(10000);
  in.ar() >> first;
  EXPECT_EQ(in.ar().Read(back.data(), 10000), 10000u);
  in.ar() >> last;
  EXPECT_EQ(first, 1);
  EXPECT_EQ(back, block);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(in.ar().Read(back.data(), 10), 0u);
}

}  // namespace
