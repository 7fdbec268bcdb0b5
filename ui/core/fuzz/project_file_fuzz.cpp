// Fuzzing project files: every input is opened as a project file (its
// properties, lists, string variables and mappings read in any of the text
// files' encodings); one in eight is written again by the project's own
// writer and that file opened in turn. Folder separators become "_", so the model folder
// and the external-link settings an input names stay in the private folder.
// The seeds are project files our writer made: a new project's, one with
// every property away from its default, and one with long lists. Nothing
// may crash or read outside what it was given; a question (an old
// project's conversion) is answered No.
#include <cstdint>
#include <string>

#include "engine/foundation/fuzz/fuzz_folder.h"
#include "platform/responder/responder.h"
#include "ui/core/project.h"

namespace {

CString path_of(const std::string& name) { return CString::FromUtf8(delvo_fuzz::file_in_folder(name)); }

void fill(CProject& p) {
  p.strTitle = u"Kr\u00e4fte \u2014 \u6a21\u578b";
  p.bIncludeFileNameInTitle = 1;
  p.strSubject = u"Subject";
  p.strAuthor = u"Author";
  p.strComments = u"A comment";
  p.strInitialScreen = u"Second.qnn";
  p.strHelpFile = u"help.chm";
  p.strExitMessage = u"Goodbye";
  p.nTornadoMiniX = 10;
  p.nTornadoMiniWidth = 300;
  p.bToolTipWordWrap = 1;
  p.nToolTipLineLength = 80;
  p.nScreenSizeX = 1280;
  p.nScreenSizeY = 720;
  p.nDebugMode = 1;
  p.strImagesDir = u"Pictures";
  p.strSplashScreen = u"splash.bmp";
  p.publish.nPackageInstallSettings = 1;
  p.publish.bSpecifyPassword = 1;
  p.strModelDir = u"Model Files";
  p.strModelFile = u"world.qpm";
  p.toolset.SetFileName(u"tools.qts");
  p.strScreensDir = u"Views";
  p.arrScreens.Add(u"Main.qnn");
  p.arrScreens.Add(u"Second.qnn");
  p.arrMiniScreens.Add(u"Mini one.qnn");
  p.arrSubProjects.Add(u"Part");
  p.AddStringVar(u"greeting");
  p.SetStringVar(u"greeting", u"hello");
}

void write_seed(const char* name, CProject& p) {
  p.SetProjectFile(path_of("seed.qnp"));
  if (p.SaveProjectFile() != 1) return;
  delvo_fuzz::write_seed(name, delvo_test::read_file_bytes(delvo_fuzz::file_in_folder("seed.qnp")));
}

bool start() {
  delvo_fuzz::private_folder();
  plat_responder_install();
  CProject& p = *CProject::Instance();
  p.Reset();
  p.SetProjectFile(path_of("seed.qnp"));
  if (p.CreateProjectFile())
    delvo_fuzz::write_seed("new.qnp", delvo_test::read_file_bytes(delvo_fuzz::file_in_folder("seed.qnp")));
  p.Reset();
  write_seed("defaults.qnp", p);
  p.Reset();
  fill(p);
  write_seed("filled.qnp", p);
  p.Reset();
  for (int i = 0; i < 30; ++i) {
    p.arrScreens.Add(CString::FromUtf8("Screen " + std::to_string(i) + ".qnn"));
    p.arrMiniScreens.Add(CString::FromUtf8("Mini " + std::to_string(i) + ".qnn"));
  }
  write_seed("lists.qnp", p);
  p.Reset();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  delvo_fuzz::clear_private_folder();
  plat_responder_clear_log();
  std::string bytes = delvo_fuzz::bytes_of(data, size);
  for (char& c : bytes)
    if (c == '/' || c == '\\') c = '_';
  delvo_fuzz::put_file("input.qnp", bytes);
  CProject& p = *CProject::Instance();
  p.Reset();
  // A save writes the file key by key (about a hundred rewrites, slow under
  // the sanitizers): one input in eight, chosen by its size, goes round.
  if (p.OpenProject(path_of("input.qnp")) == 1 && size % 8 == 0) {
    p.SetProjectFile(path_of("again.qnp"));
    if (p.SaveProjectFile() == 1) {
      p.Reset();
      p.OpenProject(path_of("again.qnp"));
    }
  }
  p.ReleaseExternalLinks();
  p.Reset();
  return 0;
}
