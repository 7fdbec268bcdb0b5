// Damaged and lying workbooks: each gives its numbered message (161 with the
// reader's tag, or 166, 2630, 2631) or its documented result, and nothing is
// read past its data or allocated by a damaged count.
#include <cstring>
#include <functional>

#include "platform/compound/compound_file.h"
#include "platform/loader/lazy_library.h"

#include "engine/import/tests/workbook_test_support.h"

// Each test builds workbook bytes in memory, writes them to a file in the fixture's folder, opens
// that file through open_workbook_sheet and compares the returned sheet and the shown messages
// with what is expected. XLSX damage starts from the parts of BOOK, which are edited before
// zipping or patched as raw zip bytes afterwards, while XLS damage is put together record by
// record and wrapped in a compound file. Shown messages and open workbooks carry over from one
// open to the next, so the looping tests clear the first before an open and close the second after
// it. The last test also redirects the two libraries declared here and must point each back before
// it moves on.
extern "C" plat_lazy_library delvo_lazy_zlib;
extern "C" plat_lazy_library delvo_lazy_tinyxml2;

namespace workbook_test {
namespace {

using delvo_test::biff_record;
using delvo_test::sheet_spec;
using delvo_test::workbook_spec;

// The edits below search for text that follows from these cells: the dimension A1:B2, and
// <v>0</v>, the shared string index of the only text cell. Changing the cells means changing those
// searches too.
const workbook_spec BOOK = {{{"Data", {{"1", "2"}, {"3", "text"}}}}, {}};


// The body is 16 bytes: version 0x0600 for BIFF8, the kind of substream (5 for the workbook
// globals, 0x10 for a worksheet) and twelve zero bytes.
std::string bof8(uint16_t kind) { return biff_record(0x0809, le16(0x0600) + le16(kind) + std::string(12, '\0')); }
std::string boundsheet(uint32_t position, const std::string& name) {
  // After the position come two zero bytes for a visible worksheet, a one-byte name length, and a
  // zero flag meaning one byte per character. The name must therefore stay below 256 plain
  // characters.
  return biff_record(0x0085, le32(position) + std::string(2, '\0') + static_cast<char>(name.size()) + '\0' + name);
}
// A BIFF8 workbook of one sheet whose globals end with `extra` and EOF, the
// sheet holding `sheet_records` between its BOF and EOF.
std::string xls_with(const std::string& extra, const std::string& sheet_records) {
  std::string globals_head = bof8(5);
  std::string globals_tail = extra + biff_record(0x000A, "");
  // The sheet's BOF follows the globals directly, so its position is their total size. Measuring
  // the record with position 0 works because the position always takes four bytes. With an empty
  // `extra` the sizes are 20 + 16 + 4, which puts the sheet at 40.
  uint32_t sheet_at = static_cast<uint32_t>(globals_head.size() + boundsheet(0, "Data").size() + globals_tail.size());
  std::string stream = globals_head + boundsheet(sheet_at, "Data") + globals_tail + bof8(0x10) + sheet_records +
                       biff_record(0x000A, "");
  return delvo_test::xls_compound_bytes(stream, 8);
}
std::string dimensions8(uint32_t rows, uint16_t columns) {
  // Both ends are exclusive, one past the last row and column, so dimensions8(1, 1) covers A1
  // alone.
  return biff_record(0x0200, le32(0) + le32(rows) + le16(0) + le16(columns) + le16(0));
}
std::string number_cell(uint16_t row, uint16_t column, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  // The double is stored as its raw 64 bits, low half first, after the row, the column and a
  // format index.
  return biff_record(0x0203, le16(row) + le16(column) + le16(0x0F) + le32(static_cast<uint32_t>(bits)) +
                                 le32(static_cast<uint32_t>(bits >> 32)));
}

// Patches every central directory record of a zip.
std::string patch_central(std::string zip, size_t offset, const std::string& bytes) {
  // The offset counts from the record's signature: 10 is the compression method and 24 the
  // uncompressed size. Bytes are overwritten in place, so the archive keeps its length and its
  // other offsets stay true.
  for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 4))
    zip.replace(at + offset, bytes.size(), bytes);
  return zip;
}

struct damage_case {
  const char* label;
  const char* file;
  std::function<void(const std::string& path)> write;
  const char* message;  // a piece of the one message shown; null: none
  bool reads;           // the sheet is still read
};

class workbook_damage : public workbook_fixture {
 protected:
  // Every call writes the same package.zip, so callers keep the returned bytes and not the path.
  // With `deflate` false the parts are stored uncompressed.
  std::string package(const std::function<void(std::vector<std::pair<std::string, std::string>>&)>& change,
                      bool deflate = true) {
    auto parts = delvo_test::xlsx_parts(BOOK, {});
    change(parts);
    std::string p = path("package.zip");
    delvo_test::write_zip(p, parts, deflate);
    return dir.read("package.zip");
  }
  static void edit_part(std::vector<std::pair<std::string, std::string>>& parts, const std::string& part,
                        const std::string& from, const std::string& to) {
    for (auto& [name, text] : parts)
      if (name == part) {
        size_t at = text.find(from);
        // A failed ASSERT leaves only this helper, not the test that called it. It catches an edit
        // whose text is no longer in the part, which would otherwise leave the package undamaged.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
      }
  }
};

TEST_F(workbook_damage, every_case_gives_its_message_or_result) {
  std::string good_xlsx = package([](auto&) {});
  std::string stored_xlsx = package([](auto&) {}, false);
  const std::string sheet1 = "xl/worksheets/sheet1.xml";
  std::string bad_index = package([&](auto& p) { edit_part(p, sheet1, "<v>0</v>", "<v>99</v>"); });
  // The narrowed dimension leaves the cells of column B outside it; the next edit does the same to
  // row 2.
  std::string past_column = package([&](auto& p) { edit_part(p, sheet1, "A1:B2", "A1:A2"); });
  std::string past_row = package([&](auto& p) { edit_part(p, sheet1, "A1:B2", "A1:B1"); });
  std::string chart = package([&](auto& p) { edit_part(p, sheet1, "<worksheet", "<chartsheet"); });
  // The new row is never closed and also lies below A1:B2, so its case accepts any message
  // beginning with "(nod".
  std::string cut_sheet = package([&](auto& p) { edit_part(p, sheet1, "</sheetData>", "<row r=\"3\"><c r=\"A3\"><v>5"); });
  // A string table that inflates to more than its memory bound: empty
  // strings cost a record each (at the real bound of 64 MiB, two million
  // empty strings: a workbook bomb of a few KB). The bound is lowered here
  // to keep the test short.
  const auto strings_part = [&](const std::string& text) {
    return package([&](auto& p) {
      for (auto& [name, part] : p)
        if (name == "xl/sharedStrings.xml") part = text;
    });
  };
  std::string bomb;
  EXPECT_EQ(workbook_strings_limit, size_t(64) << 20);
  // `real` is initialised before the constructor's body lowers the bound, so it holds the true
  // value. The destructor puts it back even when an ASSERT leaves the test early.
  struct bound_lowered {
    size_t real = workbook_strings_limit;
    bound_lowered() { workbook_strings_limit = size_t(1) << 20; }
    ~bound_lowered() { workbook_strings_limit = real; }
  } lowered;
  // With 32-byte strings this makes 32768 + 1000 elements. Their XML is only about 165 KB, well
  // under the lowered 1 MiB, so it is the memory for the string records that passes the bound, not
  // the length of the text.
  for (size_t i = 0; i < workbook_strings_limit / sizeof(std::string) + 1000; ++i) bomb += "<si/>";
  const std::string strings_bomb = strings_part("<sst>" + bomb + "</sst>");
  bomb.clear();
  const std::string not_strings = strings_part("<worksheet><si><t>a</t></si></worksheet>");
  // One whole string comes before the cut, yet the case expects the workbook to be refused, not
  // read with a partial table.
  const std::string cut_strings = strings_part("<sst><si><t>a</t></si><si><t>b");

  const std::vector<damage_case> cases = {
      {"truncated zip", "cut.xlsx", [&](const std::string& p) { delvo_test::write_bytes(p, good_xlsx.substr(0, good_xlsx.size() / 2)); },
       "(nodir)", false},
      {"unknown compression method", "method.xlsx",
       [&](const std::string& p) { delvo_test::write_bytes(p, patch_central(stored_xlsx, 10, le16(12))); }, "(method)", false},
      {"part size beyond its compressed bytes", "size.xlsx",
       [&](const std::string& p) { delvo_test::write_bytes(p, patch_central(good_xlsx, 24, le32(0x7FFFFFFF))); }, "(size)",
       false},
      {"entry count beyond the directory", "count.xlsx",
       [&](const std::string& p) {
         std::string z = good_xlsx;
         size_t end = z.rfind("PK\x05\x06");
         // Offset 8 of the end record holds two 16-bit counts, the entries on this disk and in
         // total. Both are set to 60000 so that they agree with each other and only the
         // directory's size contradicts them.
         z.replace(end + 8, 4, le16(60000) + le16(60000));
         delvo_test::write_bytes(p, z);
       },
       "(ds1)", false},
      {"bad shared string index reads as nothing", "index.xlsx", [&](const std::string& p) { delvo_test::write_bytes(p, bad_index); },
       nullptr, true},
      {"shared strings beyond their memory bound", "bomb.xlsx",
       [&](const std::string& p) { delvo_test::write_bytes(p, strings_bomb); }, "(strings beyond the memory bound)", false},
      {"shared strings part that is no string table", "nosst.xlsx",
       [&](const std::string& p) { delvo_test::write_bytes(p, not_strings); }, "(sst)", false},
      {"shared strings part ending inside a string", "cutsst.xlsx",
       [&](const std::string& p) { delvo_test::write_bytes(p, cut_strings); }, "(sst)", false},
      {"cell past the dimension", "nod6.xlsx", [&](const std::string& p) { delvo_test::write_bytes(p, past_column); }, "(nod6)",
       false},
      {"row past the dimension", "nod4.xlsx", [&](const std::string& p) { delvo_test::write_bytes(p, past_row); }, "(nod4)", false},
      {"chart sheet", "chart.xlsx", [&](const std::string& p) { delvo_test::write_bytes(p, chart); }, "(chart?)", false},
      {"sheet part ending inside a cell", "cutsheet.xlsx", [&](const std::string& p) { delvo_test::write_bytes(p, cut_sheet); },
       "(nod", false},
      {"BIFF record running past its stream", "record.xls",
       [](const std::string& p) { delvo_test::write_bytes(p, xls_with(le16(0x00FC) + le16(2000) + "short", "")); }, "(record)",
       false},
      {"SST count that lies", "sst.xls",
       [](const std::string& p) {
         // The header claims a million strings, but only two of one character follow, each a
         // length, a flag byte and the character.
         std::string sst = biff_record(0x00FC, le32(1000000) + le32(1000000) + le16(1) + '\0' + "a" + le16(1) + '\0' + "b");
         delvo_test::write_bytes(p, xls_with(sst, ""));
       },
       "(stringst)", false},
      {"DIMENSIONS that lie", "dim.xls",
       [](const std::string& p) { delvo_test::write_bytes(p, xls_with("", dimensions8(0xFFFFFFFFu, 2) + number_cell(0, 0, 1))); },
       "(dimensions)", false},
      {"cells outside a small DIMENSIONS are passed over", "small.xls",
       [](const std::string& p) {
         // A1 lies inside the 1 x 1 dimension and F6 outside it. F6 must go without a message
         // while A1 still reads as 1.
         delvo_test::write_bytes(p, xls_with("", dimensions8(1, 1) + number_cell(0, 0, 1) + number_cell(5, 5, 2)));
       },
       nullptr, true},
      {"sheet without DIMENSIONS", "nodim.xls",
       [](const std::string& p) { delvo_test::write_bytes(p, xls_with("", number_cell(0, 0, 1))); }, "(nodim)", false},
      {"sheet position past the stream", "position.xls",
       [](const std::string& p) {
         // This stream is built by hand because xls_with works out a true position. Here the sheet
         // is said to start at 1 GiB in a stream of a few dozen bytes.
         std::string stream = bof8(5) + boundsheet(1u << 30, "Data") + biff_record(0x000A, "");
         delvo_test::write_bytes(p, delvo_test::xls_compound_bytes(stream, 8));
       },
       "(sheet position)", false},
      {"compound file without a workbook stream", "nostream.xls",
       [](const std::string& p) {
         // The container itself is sound and holds one stream of another name, so the failure
         // comes from looking for the workbook stream.
         compound_file file = compound_file::create("");
         compound_storage root = file.root();
         compound_stream out;
         root.create_stream(u"Contents", out);
         out.write("x", 1);
         std::vector<uint8_t> bytes;
         file.save_to_memory(bytes);
         delvo_test::write_bytes(p, std::string(bytes.begin(), bytes.end()));
       },
       "(no workbook stream)", false},
      {"damaged compound file", "compound.xls",
       [](const std::string& p) {
         // The first eight bytes are the compound file signature, so the file is taken for one and
         // fails on the filler after it, not as an unknown format.
         delvo_test::write_bytes(p, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\x7F'));
       },
       "(compound)", false},
      {"neither compound file nor BIFF stream", "other.xls", [](const std::string& p) { delvo_test::write_bytes(p, "hello"); },
       "not a spreadsheet", false},
      {"missing file", "missing.xlsx", [](const std::string&) {}, "Could not open the workbook", false},
      {"missing sheet", "nosheet.xlsx", [&](const std::string& p) { delvo_test::write_bytes(p, good_xlsx); }, "There is no sheet",
       false},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.label);
    clear_shown_messages();
    std::string file = path(c.file);
    c.write(file);
    const char* sheet_name = std::string(c.file) == "nosheet.xlsx" ? "Nothing" : "Data";
    sheet_data* sheet = open_workbook_sheet(file.c_str(), sheet_name);
    EXPECT_EQ(sheet != nullptr, c.reads);
    std::vector<std::string> shown = delvo_test::shown_error_texts();
    if (c.message) {
      // Exactly one message is allowed, so a failure reported twice also fails the case. The
      // ASSERT also guards the use of shown[0].
      ASSERT_EQ(shown.size(), 1u) << delvo_test::shown_errors_text();
      EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
    } else {
      EXPECT_TRUE(shown.empty()) << delvo_test::shown_errors_text();
    }
    if (sheet) {
      std::vector<std::vector<std::string>> got = numbers(sheet);
      ASSERT_FALSE(got.empty());
      // A1 is 1 in both cases that still read, so one check serves them.
      EXPECT_EQ(got[0][0], "1");
    }
    close_workbooks();
  }
}

TEST_F(workbook_damage, bad_shared_string_index_gives_no_text) {
  std::string bad_index = package([&](auto& p) { edit_part(p, "xl/worksheets/sheet1.xml", "<v>0</v>", "<v>99</v>"); });
  delvo_test::write_bytes(path("index.xlsx"), bad_index);
  sheet_text_mode = 1;
  sheet_data* sheet = open_workbook_sheet(path("index.xlsx").c_str(), "Data");
  ASSERT_NE(sheet, nullptr);
  // The index 99 costs only its own cell: the numbers around it still come back, here as texts.
  EXPECT_EQ(texts(sheet), (std::vector<std::vector<std::string>>{{"1", "2"}, {"3", ""}}));
}

// The XLSX reader's libraries are bound at the first workbook read: one
// that is missing fails the workbook with 161 and the loader's reason, and
// the same workbook reads once the library is back.
TEST_F(workbook_damage, a_missing_reader_library_fails_the_workbook_and_it_reads_once_the_library_is_back) {
  const std::string good = package([](auto&) {});
  delvo_test::write_bytes(path("good.xlsx"), good);
  for (plat_lazy_library* library : {&delvo_lazy_zlib, &delvo_lazy_tinyxml2}) {
    SCOPED_TRACE(library->name);
    clear_shown_messages();
    // The first pass ends with a good read, which needs both libraries, so the second pass relies
    // on the redirect taking effect on a library that is already bound.
    plat_lazy_redirect(*library, "libdelvo-no-such-library.so.1");
    EXPECT_EQ(open_workbook_sheet(path("good.xlsx").c_str(), "Data"), nullptr);
    std::vector<std::string> shown = delvo_test::shown_error_texts();
    ASSERT_EQ(shown.size(), 1u) << delvo_test::shown_errors_text();
    EXPECT_NE(shown[0].find(std::string("the library ") + library->name + " could not be loaded"), std::string::npos)
        << shown[0];
    // The failed load must leave the library unbound, so that a later read can try it again.
    EXPECT_FALSE(plat_lazy_bound(*library));
    close_workbooks();
    // Null brings back the library's own name. Without it the reopening below would fail, and so
    // would the next pass, for the wrong library.
    plat_lazy_redirect(*library, nullptr);
    clear_shown_messages();
    sheet_data* sheet = open_workbook_sheet(path("good.xlsx").c_str(), "Data");
    ASSERT_NE(sheet, nullptr) << delvo_test::shown_errors_text();
    EXPECT_EQ(numbers(sheet)[0][0], "1");
    EXPECT_TRUE(plat_lazy_bound(*library));
    close_workbooks();
  }
}

}  // namespace
}  // namespace workbook_test
