// File types by extension, and standard extensions added to names.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/memory.h"

namespace {

// Checks the table that ties file types to extensions in both directions, how an extension is
// found in a file name, and how a standard one is added or exchanged. The type numbers are the
// table's indexes, so the first test walks them against a list in the same order, using this
// helper to show that case does not matter. The other two run tables of names, with the edge cases
// of points, folders, blanks and types out of range.
std::string upper(std::string text) {
  // toupper is defined for unsigned char values and EOF, so a negative char has to be converted
  // before the call.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(ExtensionTable, EveryEntryIsFoundByItsExtensionInAnyCase) {
  // The position is the type number, so a new file type needs its extension at the same place
  // here.
  const char* expected[FILE_TYPE_COUNT] = {
      "qdf", "qmf", "mdl", "cin", "dat", "tab", "wk1", "xls", "frm", "qgd", "prm", "qcd", "txt",
      "wmf", "gtx", "qoc", "qpd", "qsc", "lst", "qcf", "qts", "qgf", "",    "cmd", "drv", "160",
      "gin", "sts", "3qm", "4qm", "400", "qdi", "qdo", "rep", "qpm", "qpa", "csv", "xlsx", "xlsm",
  };
  for (int type = 0; type < FILE_TYPE_COUNT; ++type) {
    std::string ext = expected[type];
    EXPECT_STREQ(extension_of_type(type), ext.c_str()) << type;
    // With -1 all entries are searched; with an index, as in the next line, that entry alone is
    // compared.
    EXPECT_EQ(extension_index(ext.c_str(), -1), type) << ext;
    EXPECT_EQ(extension_index(upper(ext).c_str(), type), type) << ext;
    // The extra point in "My.Model." shows that the last one counts. The default -7 is no type and
    // not the -1 of a failed search, so a fallback can't pass for a match.
    EXPECT_EQ(file_type_of(("C:\\Models\\My.Model." + upper(ext)).c_str(), -7), type) << ext;
    EXPECT_EQ(file_type_of(("run." + ext).c_str(), -7), type) << ext;
  }
  EXPECT_EQ(extension_of_type(FILE_TYPE_COUNT), nullptr);
  EXPECT_EQ(extension_of_type(-1), nullptr);
  EXPECT_EQ(extension_index("qmf", FT_QDF), -1) << "with an index only that entry is tested";
  EXPECT_EQ(extension_index("qmf", FILE_TYPE_COUNT), -1);
  EXPECT_EQ(extension_index("doc", -1), -1);
}

TEST(ExtensionTable, ExtensionsOfNames) {
  struct name_case {
    const char* name;
    const char* extension;  // null: none
    // An extension has at most four characters: "mdl5" is found but belongs to no type, which
    // gives the default. A name ending in its point has type FT_NONE, one without a point the
    // default.
    int type;               // with default -7
  } cases[] = {
      {"model.mdl", "mdl", FT_MDL},
      {"book.xlsx", "xlsx", FT_XLSX},
      {"archive.tar.gz", "gz", -7},
      {"model", nullptr, -7},
      {"model.", "", FT_NONE},
      {"notes.mdl5", "mdl5", -7},
      {"long.extension", nullptr, -7},  // the point is not among the last five characters
      {"dir.d/file", nullptr, -7},      // a point in a folder name is no extension
      {"dir.d\\ab", nullptr, -7},
      {".qmf", "qmf", FT_QMF},
      {"", nullptr, -7},
  };
  for (const auto& c : cases) {
    const char* ext = file_extension(c.name);
    if (c.extension)
      EXPECT_STREQ(ext, c.extension) << c.name;
    else
      EXPECT_EQ(ext, nullptr) << c.name;
    EXPECT_EQ(file_type_of(c.name, -7), c.type) << c.name;
  }
  EXPECT_EQ(file_extension(nullptr), nullptr);
  scratch_release_all();
}

TEST(ExtensionTable, StandardExtensionsAddedToNames) {
  struct add_case {
    const char* name;
    int type;
    // With 0 an extension already there is kept, with 1 it is exchanged, or removed with its point
    // for FT_NONE. "names" has five characters and is no extension, so "a.long.names" gains ".txt"
    // even with 0, while "a.long.name" stays.
    int replace;
    const char* result;
  } cases[] = {
      {"model", FT_QMF, 0, "model.qmf"},
      {"model", FT_QMF, 1, "model.qmf"},
      {"model.mdl", FT_QMF, 0, "model.mdl"},
      {"model.mdl", FT_QMF, 1, "model.qmf"},
      {"model.mdl", FT_NONE, 1, "model"},
      {"model.mdl", FT_NONE, 0, "model.mdl"},
      {"model", FT_NONE, 0, "model"},
      {"model.", FT_QMF, 1, "model.qmf"},
      {"model.", FT_NONE, 1, "model"},
      {"model   ", FT_QDF, 0, "model.qdf"},
      {"model.mdl  ", FT_QMF, 1, "model.qmf"},
      {" ", FT_QDF, 0, " .qdf"},  // at least one character stays
      {"", FT_QDF, 0, ".qdf"},
      {"book.xlsx", FT_XLSX, 0, "book.xlsx"},
      {"book.xls", FT_XLSM, 1, "book.xlsm"},
      {"book.xlsx", FT_CSV, 1, "book.csv"},
      {"a.long.names", FT_TXT, 0, "a.long.names.txt"},
      {"a.long.name", FT_TXT, 0, "a.long.name"},
      {"C:\\dir.d\\run", FT_QDF, 0, "C:\\dir.d\\run.qdf"},
      {"run", -1, 1, "run"},
      {"run", FILE_TYPE_COUNT, 1, "run"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(add_standard_extension(c.name, c.type, c.replace), c.result)
        << '"' << c.name << "\" type " << c.type << " replace " << c.replace;
  EXPECT_STREQ(add_standard_extension(nullptr, FT_QDF, 0), ".qdf");
  scratch_release_all();
}

}  // namespace
