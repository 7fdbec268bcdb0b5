// Built-ins for the project's information and folders.
#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "script/builtins/builtin_handlers.h"
#include "script/builtins/builtin_support.h"

namespace builtin {

// One handler serves all the names in the table: c.name picks the query number and the request's
// text becomes the result. Names that share a number are aliases, so GetModelDir and GetModelPath
// both send 16. A name missing from the table leaves c.result as it was, so a new name needs its
// row here.
int ProjectText(builtin_call& c) {
  static const struct {
    const char16_t* name;
    int query;
  } kQueries[] = {{u"GetProjectAuthor", 3},
                  {u"GetProjectComments", 4},
                  {u"GetProjectCompany", 5},
                  {u"GetProjectSubject", 25},
                  {u"GetProjectTitle", 26},
                  {u"GetProjectExitMessage", 51},
                  {u"GetProjectWebsite", 60},
                  {u"GetImagePath", 10},
                  {u"GetMiniScreenPath", 13},
                  {u"GetProjectModelFile", 15},
                  {u"GetModelDirectory", 16},
                  {u"GetModelDir", 16},
                  {u"GetModelPath", 16},
                  {u"GetProjectPath", 20},
                  {u"GetProjectDirectory", 20},
                  {u"GetProjectDir", 20},
                  {u"GetParentProjectDirectory", 99},
                  {u"GetParentProjectDir", 99},
                  {u"GetParentProjectPath", 99}};
  for (const auto& q : kQueries)
    if (SameNoCase(c.name, q.name)) {
      c.result = Requests(c).ProjectText(q.query);
      return 1;
    }
  return 1;
}

// Query 56 answers the work-in-progress status as its value: the text is
// that status, as GetSimulationWIPStatus gives it.
int ProjectWip(builtin_call& c) {
  CString text;
  const int status = Command(c, 104, 56, &text);
  // A text filled in by the command wins; the number is used only when the text stayed empty. An
  // empty text with status 2 gives "2", while a negative status gives the empty text.
  c.result = text.IsEmpty() && status >= 0 ? IntText(status) : text;
  return 1;
}

int GetCurrentFolder(builtin_call& c) {
  CString folder = CString::FromUtf8(plat_current_directory());
  // The length test keeps the root: "/" stays "/", while "/home/x/" becomes "/home/x".
  if (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == u'/') folder.Truncate(folder.GetLength() - 1);
  c.result = folder;
  return 1;
}

int SetCurrentFolder(builtin_call& c) {
  // Nothing about the outcome reaches the script: the handler returns 1 and leaves c.result alone.
  plat_set_current_directory(Whole(c, true, true).ToUtf8());
  return 1;
}

}  // namespace builtin
