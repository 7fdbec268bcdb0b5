#pragma once
// The table of file extensions by which every kind of file of the engine is
// named. Extensions compare without regard to case. Results are new texts in
// scratch memory.

enum file_type : int {
  FT_QDF = 0,   // run files
  FT_QMF = 1,   // binary model files
  FT_MDL = 2,
  FT_CIN = 3,
  FT_DAT = 4,
  FT_TAB = 5,
  FT_WK1 = 6,
  FT_XLS = 7,
  FT_FRM = 8,
  FT_QGD = 9,
  FT_PRM = 10,
  FT_QCD = 11,
  FT_TXT = 12,
  FT_WMF = 13,
  FT_GTX = 14,
  FT_QOC = 15,
  FT_QPD = 16,
  FT_QSC = 17,
  FT_LST = 18,
  FT_QCF = 19,
  FT_QTS = 20,
  FT_QGF = 21,
  FT_NONE = 22,  // the empty extension
  FT_CMD = 23,
  FT_DRV = 24,
  FT_160 = 25,
  FT_GIN = 26,
  FT_STS = 27,
  FT_3QM = 28,
  FT_4QM = 29,
  FT_400 = 30,
  FT_QDI = 31,
  FT_QDO = 32,
  FT_REP = 33,
  FT_QPM = 34,
  FT_QPA = 35,
  FT_CSV = 36,
  FT_XLSX = 37,
  FT_XLSM = 38,
};
constexpr int FILE_TYPE_COUNT = 39;

// The extension of a file type without its point ("" for FT_NONE); null for
// an index outside the table.
const char* extension_of_type(int type);

// With `index` < 0: the file type whose extension is `extension`, or -1.
// With an index: that index when its entry is the extension, else -1.
int extension_index(const char* extension, int index);

// The text after a point among the last five characters of the name (the
// last point, not one in a folder name), or null when there is none.
char* file_extension(const char* name);

// The file type of the name's extension, or `def` when it has none or one
// the table does not hold.
int file_type_of(const char* name, int def);

// The name with the extension of `type`. Trailing blanks are dropped first
// (keeping at least one character). A name that has an extension (a point
// among its last five characters) keeps it, unless `replace` is set: then the
// text after the point becomes the type's extension (FT_NONE removes the
// point too). A name without one gets a point and the extension (nothing for
// FT_NONE). A type outside the table leaves the name as it is.
char* add_standard_extension(const char* name, int type, int replace);
