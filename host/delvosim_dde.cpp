// delvosim-dde: loads the engine library by name, has it load and run a
// model, then talks to the engine's own DDE server as a client program
// does: one line "item<TAB>value" per item requested through tdde_request,
// an EXECUTE through tdde_wait_execute, a POKE through tdde_poke, and for
// --advise an advise loop (made on the platform's DDE messages, which the
// client exports do not offer) whose data after a second run are printed as
// "advise<TAB>item<TAB>value".
//
//   delvosim-dde MODEL.qmf ITEM... [--execute TEXT] [--poke ITEM=VALUE] [--advise ITEM] [--engine NAME]
//
// The runs go to a temporary folder that is removed afterwards. Exit status
// 1 when the engine, the model, the run or the conversation fails, or an
// item gets no answer; 2 for a usage error.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "platform/loader/library_file.h"
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "platform/win32/dde.h"
#include "platform/window/pump.h"
#include "platform/text/shown_input.h"

namespace {

using initiate_fn = int32_t (*)(const char*, const char*);
using request_fn = int32_t (*)(int32_t, const char*, const char**, int32_t);
using execute_fn = int32_t (*)(int32_t, const char*, int32_t);
using poke_fn = int32_t (*)(int32_t, const char*, const char*);
using terminate_fn = int32_t (*)(int32_t);

// Handed to the request and execute entries as their last argument; the poke entry takes no such
// argument.
constexpr int32_t WAIT_MS = 4500;

struct options {
  std::string engine = "delvosim";
  std::string model;
  std::vector<std::string> items;
  // An empty string stands for an option that was not given, which is how main decides whether to
  // do each step. A repeated option keeps its last value, while items add up.
  std::string execute, poke, advise;
  bool help = false;
};

const char* const help_text =
    "Loads MODEL.qmf into the simulation engine, runs it, and talks to the engine's DDE server as a\n"
    "client program does. Each ITEM is requested and printed as item, tab, value.\n"
    "\n"
    "  --execute TEXT      sends TEXT as an EXECUTE (bracketed engine commands)\n"
    "  --poke ITEM=VALUE   pokes VALUE into ITEM\n"
    "  --advise ITEM       holds an advise loop on ITEM and prints its value after a second run\n"
    "  --engine NAME       the engine library to load: a name such as delvosim loads libNAME.so from\n"
    "                      this program's folder (the default: libdelvosim.so beside delvosim-dde),\n"
    "                      a path such as build/bin/libdelvosim.so loads that file\n"
    "  -h, --help          shows this help\n"
    "\n"
    "Exit status: 0 done, 1 the engine, the model, the run or the conversation failed,\n"
    "2 wrong command line.\n";


int usage(const char* problem) {
  fprintf(stderr, "delvosim-dde: %s\n", plat_shown_input(problem).c_str());
  fprintf(stderr,
          "usage: delvosim-dde MODEL.qmf ITEM... [--execute TEXT] [--poke ITEM=VALUE] [--advise ITEM] "
          "[--engine NAME]\n");
  return 2;
}

// Fills the options from the command line; on false, problem holds the text for usage. The first
// argument that is no option becomes the model and later ones become items, so "m.qmf A B" gives
// model m.qmf and items A and B. An empty item list is accepted.
bool parse(int argc, char** argv, options* o, std::string* problem) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances the loop's own i, so the loop does not see the value again as an argument. Whatever
    // follows is taken, even text that starts with "--".
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *problem = a + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      o->help = true;
      // Returns at once, so help needs no model and later arguments are not examined.
      return true;
    } else if (a == "--execute") {
      if (!value(&o->execute)) return false;
    } else if (a == "--poke") {
      if (!value(&o->poke)) return false;
      // main splits at this '=' without checking again, so a value lacking one must be stopped
      // here.
      if (o->poke.find('=') == std::string::npos) {
        *problem = "--poke takes ITEM=VALUE";
        return false;
      }
    } else if (a == "--advise") {
      if (!value(&o->advise)) return false;
    } else if (a == "--engine") {
      if (!value(&o->engine)) return false;
    } else if (a.rfind("--", 0) == 0) {
      *problem = "unknown option " + a;
      return false;
    } else if (o->model.empty()) {
      o->model = a;
    } else {
      o->items.push_back(a);
    }
  }
  if (o->model.empty()) *problem = "no model file";
  return !o->model.empty();
}

// The advise loop's client: a window that keeps the DATA it hears.
std::vector<std::string>& advised_values() {
  static std::vector<std::string> values;
  return values;
}
// Null until the server answers the initiate. The window procedure also reads it as its state: it
// decides which of the two kinds of WM_DDE_ACK has come.
HWND advise_server = nullptr;

LRESULT advise_client_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The ACK that answers an initiate carries the application and topic atoms directly in lparam's
  // two words, so it must not go through UnpackDDElParam as later ones do.
  if (message == WM_DDE_ACK && !advise_server) {
    advise_server = reinterpret_cast<HWND>(wparam);
    GlobalDeleteAtom(LOWORD(uintptr_t(lparam)));
    GlobalDeleteAtom(HIWORD(uintptr_t(lparam)));
    return 0;
  }
  if (message == WM_DDE_ACK) {
    UINT_PTR low = 0, high = 0;
    // Unpack before freeing: FreeDDElParam releases the packed pair that low and high are read
    // from.
    UnpackDDElParam(message, lparam, &low, &high);
    FreeDDElParam(message, lparam);
    // Values below MAXINTATOM are not string atoms and hold no reference to give back.
    if (high >= MAXINTATOM) GlobalDeleteAtom(ATOM(high));
    return 0;
  }
  if (message == WM_DDE_DATA) {
    UINT_PTR low = 0, high = 0;
    UnpackDDElParam(message, lparam, &low, &high);
    FreeDDElParam(message, lparam);
    HGLOBAL block = reinterpret_cast<HGLOBAL>(low);
    const size_t size = GlobalSize(block);
    if (const char* at = static_cast<const char*>(GlobalLock(block))) {
      // The length is bounded by the block's size, so a text without a final zero is not read past
      // its end. A block holding "42\r\n" and a zero after the offset gives four characters, which
      // the trimming below cuts to "42". A block with nothing past the offset counts as an empty
      // value.
      std::string text = size > DDE_VALUE_OFFSET ? std::string(at + DDE_VALUE_OFFSET, strnlen(at + DDE_VALUE_OFFSET, size - DDE_VALUE_OFFSET)) : "";
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
      advised_values().push_back(text);
      GlobalUnlock(block);
    }
    // Done outside the lock test, so the block and the item atom are released even when locking
    // failed and no value was kept.
    GlobalFree(block);
    GlobalDeleteAtom(ATOM(high));
    return 0;
  }
  if (message == WM_DDE_TERMINATE) return 0;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Opens a second conversation, apart from the one main holds through tdde_initiate. The window is
// returned whether or not a server answered, and the caller must destroy it; success shows only in
// advise_server.
HWND start_advise(const std::string& item) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = advise_client_proc;
  wc.lpszClassName = u"DelvosimDdeAdvise";
  RegisterClassExW(&wc);
  HWND client = CreateWindowExW(0, u"DelvosimDdeAdvise", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ATOM app = GlobalAddAtomW(u"Trevik"), topic = GlobalAddAtomW(u"System");
  // The server's ACK has to reach advise_client_proc during this call, because advise_server is
  // tested below with no pumping in between.
  plat_dde_initiate(client, app, topic);
  GlobalDeleteAtom(app);
  GlobalDeleteAtom(topic);
  if (!advise_server) return client;
  // Four bytes, for the two WORDs written below.
  HGLOBAL options = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 4);
  WORD* at = static_cast<WORD*>(GlobalLock(options));
  at[0] = DDE_FACKREQ;
  at[1] = 1;
  GlobalUnlock(options);
  // The options block and the item atom travel with the message; nothing here releases them after
  // posting.
  PostMessageW(advise_server, WM_DDE_ADVISE, reinterpret_cast<WPARAM>(client),
               PackDDElParam(WM_DDE_ADVISE, reinterpret_cast<UINT_PTR>(options),
                             GlobalAddAtomW(plat_utf8_to_utf16(item).c_str())));
  // Lets the loop's opening messages arrive before returning, so that main can discard the initial
  // value.
  pump_until_idle();
  return client;
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  std::string problem;
  if (!parse(argc, argv, &o, &problem)) return usage(problem.c_str());
  if (o.help) {
    printf("usage: delvosim-dde MODEL.qmf ITEM... [--execute TEXT] [--poke ITEM=VALUE] [--advise ITEM] "
           "[--engine NAME]\n%s",
           help_text);
    return 0;
  }

  // The address of usage lies in this program, which lets a bare engine name be looked up in this
  // program's folder.
  HMODULE engine = plat_load_library(o.engine, reinterpret_cast<const void*>(&usage));
  if (!engine) {
    fprintf(stderr, "delvosim-dde: the engine library %s could not be loaded: %s\n", o.engine.c_str(),
            plat_library_load_failure(o.engine, reinterpret_cast<const void*>(&usage)).c_str());
    return 1;
  }
  auto command = reinterpret_cast<engine_command_fn>(plat_get_proc_address(engine, "c4s5w8f9"));
  auto initiate = reinterpret_cast<initiate_fn>(plat_get_proc_address(engine, "tdde_initiate"));
  auto request = reinterpret_cast<request_fn>(plat_get_proc_address(engine, "tdde_request"));
  auto execute = reinterpret_cast<execute_fn>(plat_get_proc_address(engine, "tdde_wait_execute"));
  auto poke = reinterpret_cast<poke_fn>(plat_get_proc_address(engine, "tdde_poke"));
  auto terminate = reinterpret_cast<terminate_fn>(plat_get_proc_address(engine, "tdde_terminate"));
  // Checked before the temporary folder is made, so this return leaves nothing behind.
  if (!command || !initiate || !request || !execute || !poke || !terminate) {
    fprintf(stderr, "delvosim-dde: the engine library lacks the DDE entries\n");
    return 1;
  }
  // mkdtemp replaces the X's in place, so this must be a writable array; folder points into it.
  char folder_template[] = "/tmp/delvosim-dde-XXXXXX";
  const char* folder = mkdtemp(folder_template);
  if (!folder) return 1;
  const std::string run = std::string(folder) + "/run";
  // The run goes to this program's own folder: the engine writes there
  // without asking.
  if (auto allow = reinterpret_cast<int (*)(const char*)>(plat_get_proc_address(engine, "trevik_allow_write_folder")))
    allow(folder);
  auto send = [&](const std::string& text) { return command(0, 0, engine_mask(text.c_str())) != 0; };
  // From here on failures are recorded instead of returned, so the folder is still removed and the
  // library freed at the end.
  int status = 0;
  // Each step needs the one before it, and the first refusal skips the rest.
  if (!send("SPECIAL>LOADMODEL|" + o.model) || !send("SIMULATE>RUNNAME|" + run) || !send("MENU>RUN")) {
    fprintf(stderr, "delvosim-dde: the model %s did not load and run\n", o.model.c_str());
    status = 1;
  }
  const int32_t conversation = status ? -1 : initiate("Trevik", "System");
  // Only a negative number is a failure; zero is a valid conversation.
  if (!status && conversation < 0) {
    fprintf(stderr, "delvosim-dde: the engine's DDE server did not answer\n");
    status = 1;
  }
  if (!status) {
    for (const std::string& item : o.items) {
      // Reset for each item, so an answer that leaves the pointer unset is reported as none. One
      // unanswered item does not stop the others.
      const char* value = nullptr;
      if (!request(conversation, item.c_str(), &value, WAIT_MS) || !value) {
        printf("%s\t(no answer)\n", item.c_str());
        status = 1;
      } else {
        printf("%s\t%s\n", item.c_str(), value);
      }
    }
    // Items were requested above, so the printed values are those from before the poke and the
    // execute.
    if (!o.poke.empty()) {
      // Splits at the first '=': "A=B=C" pokes "B=C" into A.
      const size_t equals = o.poke.find('=');
      printf("poke\t%d\n", poke(conversation, o.poke.substr(0, equals).c_str(), o.poke.substr(equals + 1).c_str()));
    }
    if (!o.execute.empty()) {
      const int32_t executed = execute(conversation, o.execute.c_str(), WAIT_MS);
      printf("execute\t%d\n", executed);
      if (!executed) status = 1;
    }
    if (!o.advise.empty()) {
      HWND client = start_advise(o.advise);
      advised_values().clear();  // the value sent when the loop began
      // Without a server the second run is skipped altogether.
      if (!advise_server || !send("MENU>RUN")) status = 1;
      // Values are collected only as the window's messages are dispatched, so this must come
      // before the printing.
      pump_until_idle();
      for (const std::string& value : advised_values()) printf("advise\t%s\t%s\n", o.advise.c_str(), value.c_str());
      if (advised_values().empty()) status = 1;
      if (advise_server) PostMessageW(advise_server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(client), 0);
      // Lets the termination be handled while the client window still exists.
      pump_until_idle();
      DestroyWindow(client);
    }
    terminate(conversation);
    pump_until_idle();
  }
  std::error_code ignored;
  // The error_code form does not throw on a failed removal, and the exit status stays as it was.
  std::filesystem::remove_all(folder, ignored);
  // Comes last: the entries fetched from the engine must not be called after this.
  plat_free_library(engine);
  return status;
}
