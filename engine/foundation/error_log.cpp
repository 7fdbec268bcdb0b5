// The engine's error log, trevikdll.err. Its folder is chosen once per
// process: the TREVIKERROR folder, the engine's own folder, a Trevik folder
// under the application-data folder, the Windows folder, the temporary folder;
// a folder that gives no writable log moves the choice on for good.
//
// The log has a fixed name and may land in a shared folder, so it is created
// private to the user (mode 0600) and never opened through a symbolic link.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/ui_questions.h"
#include "platform/files/paths.h"
#include "platform/files/special_folders.h"

int32_t log_wrap_indent = 0;

namespace {

constexpr const char* ENGINE_SETTINGS_FILE_NAME = "trevikdll.ini";
constexpr int MSG_LOG_HEADER = 2130;
constexpr int MSG_LOG_NOT_OPENED = 2131;
constexpr size_t APPDATA_MAX_BYTES = 392;
constexpr int LAST_FOLDER_CHOICE = 4;

FILE* log_file = nullptr;
int log_open_count = 0;
int folder_choice = 0;
int log_column = 0;

void internal_log_error(const char* code) { show_message_by_level(LEVEL_INTERNAL, "Program", code); }

std::string with_separator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// The folder of one choice, or empty when that choice gives none.
std::string folder_of_choice(int choice) {
  switch (choice) {
    case 0: {
      auto value = plat_getenv("TREVIKERROR");
      return value && !value->empty() ? with_separator(*value) : std::string();
    }
    case 1:
      return engine_folder();
    case 2: {
      auto base = plat_getenv("LOCALAPPDATA");
      if (!base || base->empty()) base = plat_getenv("APPDATA");
      if (!base || base->empty() || base->size() > APPDATA_MAX_BYTES) return {};
      std::string folder = with_separator(*base) + "Trevik";
      if (!plat_is_directory(folder)) plat_create_directory(folder);
      return folder + "/";
    }
    case 3:
      return plat_special_folder(special_folder::windows);
    case 4:
      return plat_special_folder(special_folder::temp);
    default:
      return {};
  }
}

std::string log_file_name() {
  std::string name = ENGINE_SETTINGS_FILE_NAME;
  return name.substr(0, name.size() - 3) + "err";
}

// Opens the log without following a symbolic link; a new file is private.
// "w" writes from the start without emptying the file first: the caller
// cuts off what is left of the old log once its header is written, which
// for a header as long as the last one is nothing (emptying and regrowing
// the file made the file system free its block and take one again at
// every start).
FILE* open_log(const std::string& path, const char* how) {
  int flags = O_NOFOLLOW | O_CLOEXEC;
  if (strcmp(how, "r") == 0)
    flags |= O_RDONLY;
  else if (strcmp(how, "w") == 0)
    flags |= O_WRONLY | O_CREAT;
  else
    flags |= O_WRONLY | O_CREAT | O_APPEND;
  int fd = plat_open_regular(path, flags, 0600);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, how);
  if (!file) close(fd);
  return file;
}

// The old log's lines beyond what was written since the open.
void cut_rest_of_old_log(FILE* file) {
  const off_t written = ftello(file);
  struct stat st {};
  if (written >= 0 && fstat(fileno(file), &st) == 0 && st.st_size > written) {
    if (ftruncate(fileno(file), written) != 0) {
      // Left as it was: the header is whole and the old lines follow it.
    }
  }
}

int create_log() {
  for (;;) {
    std::string path = error_log_path();
    log_file = open_log(path, "w");
    if (log_file) {
      time_t now = time(nullptr);
      char when[64];
      ctime_r(&now, when);
      fprintf(log_file, message_text(MSG_LOG_HEADER), ENGINE_PRODUCT_TEXT, ENGINE_EDITION_TEXT,
              ENGINE_VERSION_TEXT, when);
      fflush(log_file);
      cut_rest_of_old_log(log_file);
      log_open_count = 1;
      return 1;
    }
    if (folder_choice >= LAST_FOLDER_CHOICE) {
      report_numbered(LEVEL_RECOVER, MSG_LOG_NOT_OPENED, path.c_str());
      return 0;
    }
    ++folder_choice;
  }
}

}  // namespace

std::string error_log_path() {
  std::string folder;
  while (folder_choice <= LAST_FOLDER_CHOICE) {
    folder = folder_of_choice(folder_choice);
    if (!folder.empty() || folder_choice == LAST_FOLDER_CHOICE) break;
    ++folder_choice;
  }
  return folder + log_file_name();
}

int error_log_folder_choice() { return folder_choice; }

void error_log_forget() {
  if (log_file) fclose(log_file);
  log_file = nullptr;
  log_open_count = 0;
  folder_choice = 0;
  log_column = 0;
}
FILE* error_log_file() { return log_file; }

int error_log_control(int mode) {
  switch (mode) {
    case LOG_CREATE:
      if (log_file || log_open_count != 0) {
        internal_log_error("OE2132");
        return 0;
      }
      return create_log();
    case LOG_APPEND:
      if (log_file && log_open_count == 0) {
        internal_log_error("OE2132C");
        return 0;
      }
      if (log_open_count++ == 0) {
        std::string path = error_log_path();
        log_file = open_log(path, "a");
        if (!log_file) {
          --log_open_count;
          report_numbered(LEVEL_RECOVER, MSG_LOG_NOT_OPENED, path.c_str());
          return 0;
        }
      }
      return 1;
    case LOG_CLOSE:
      if (log_open_count == 0 || !log_file) {
        internal_log_error("OE2132B");
        return 0;
      }
      if (--log_open_count == 0) {
        fclose(log_file);
        log_file = nullptr;
      }
      return 1;
    case LOG_READ:
      if (log_file || log_open_count != 0) {
        internal_log_error("OE2132R");
        return 0;
      }
      log_file = open_log(error_log_path(), "r");
      if (!log_file) return 0;
      log_open_count = 1;
      return 1;
    default:
      return 0;
  }
}

void log_wrap_printf(const char* format, ...) {
  bool opened_here = false;
  if (!log_file) {
    if (error_log_control(LOG_APPEND) <= 0) return;
    opened_here = true;
  }
  int indent = log_wrap_indent > 59 ? 59 : (log_wrap_indent < 0 ? 0 : log_wrap_indent);
  if (log_column > 65) {
    fprintf(log_file, "\n%*s", indent, "");
    log_column = indent;
  }
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  fputs(text.c_str(), log_file);
  size_t len = strlen(format);
  if (len > 0 && format[len - 1] == '\n') {
    fprintf(log_file, "%*s", indent, "");
    log_column = indent;
  } else {
    log_column += static_cast<int>(text.size());
  }
  if (opened_here) error_log_control(LOG_CLOSE);
}
