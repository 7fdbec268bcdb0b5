// Opening compound files: the source is parsed by libgsf and the tree is
// filled in lazily, one storage or stream at a time.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/compound/compound_node.h"
#include "platform/files/paths.h"
#include "platform/loader/lazy_library.h"
#include "platform/text/unicode.h"

namespace plat_compound {

bool ensure_gsf() {
  // libgsf (and GLib under it) is bound at the first compound file; without
  // it a file cannot be read or written, as with a failing disk.
  if (!plat_lazy_bind(delvo_lazy_gsf)) {
    errno = ENOSYS;
    return false;
  }
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    // A damaged file is ordinary input here: its failures are results, not
    // messages for the terminal.
    auto quiet = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {};
    for (const char* domain : {"libgsf", "libgsf:msole"})
      g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), quiet, nullptr);
  });
  return true;
}

bool read_all(GsfInput* in, std::vector<uint8_t>& out) {
  out.clear();
  gsf_off_t left = gsf_input_remaining(in);
  while (left > 0) {
    size_t chunk = size_t(left < 65536 ? left : 65536);
    const guint8* bytes = gsf_input_read(in, chunk, nullptr);
    if (!bytes) return false;
    out.insert(out.end(), bytes, bytes + chunk);
    left -= gsf_off_t(chunk);
  }
  return true;
}

std::shared_ptr<node> node_from_source(GsfInput* in) {
  auto n = std::make_shared<node>();
  n->source = gsf_ref(in);
  const char* name = gsf_input_name(in);
  n->name = plat_utf8_to_utf16(name ? name : "");
  n->storage = GSF_IS_INFILE(in) && gsf_infile_num_children(GSF_INFILE(in)) >= 0;
  if (n->storage) {
    if (GSF_IS_INFILE_MSOLE(in)) gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(in), n->clsid.data());
  } else {
    n->source_size = uint64_t(gsf_input_size(in));
  }
  return n;
}

compound_result load_children(node& n) {
  if (n.loaded || !n.storage) return compound_result::ok;
  if (n.source) {
    GsfInfile* dir = GSF_INFILE(n.source.obj);
    int count = gsf_infile_num_children(dir);
    if (count < 0) return compound_result::damaged;
    std::vector<std::shared_ptr<node>> children;
    for (int i = 0; i < count; ++i) {
      GsfInput* child = gsf_infile_child_by_index(dir, i);
      if (!child) return compound_result::damaged;
      children.push_back(node_from_source(child));
    }
    n.children = std::move(children);
  }
  n.loaded = true;
  return compound_result::ok;
}

compound_result load_data(node& n) {
  if (n.loaded || n.storage) return compound_result::ok;
  if (n.source) {
    GsfInput* in = n.source.input();
    std::vector<uint8_t> bytes;
    if (gsf_input_seek(in, 0, G_SEEK_SET) || !read_all(in, bytes)) return compound_result::damaged;
    n.data = std::move(bytes);
  }
  n.loaded = true;
  return compound_result::ok;
}

namespace {

compound_result open_source(GsfInput* in, std::shared_ptr<file_state>& state) {
  GError* err = nullptr;
  GsfInfile* infile = gsf_infile_msole_new(in, &err);
  g_object_unref(in);
  if (!infile) {
    if (err) g_error_free(err);
    return compound_result::damaged;
  }
  auto root = std::make_shared<node>();
  root->source = gsf_ref(infile);
  root->storage = true;
  root->name = u"Root Entry";
  gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile), root->clsid.data());
  compound_result r = load_children(*root);
  if (r != compound_result::ok) return r;
  state->root = root;
  return compound_result::ok;
}

}  // namespace

}  // namespace plat_compound

using namespace plat_compound;

compound_file compound_file::create(std::string_view path) {
  compound_file f;
  f.file_ = std::make_shared<file_state>();
  f.file_->path = std::string(path);
  f.file_->root = std::make_shared<node>();
  f.file_->root->storage = true;
  f.file_->root->loaded = true;
  f.file_->root->name = u"Root Entry";
  return f;
}

compound_result compound_file::open(std::string_view path, bool want_write, compound_file& out) {
  if (!ensure_gsf()) return compound_result::io_error;
  std::string native = plat_native_path(path);
  if (native.empty()) return errno == ENOENT ? compound_result::not_found : compound_result::io_error;
  // Only a regular file: a FIFO would hold the reader until a writer came,
  // a device never end.
  struct stat kind;
  if (stat(native.c_str(), &kind) == 0 && !S_ISREG(kind.st_mode)) return compound_result::damaged;
  GError* err = nullptr;
  GsfInput* in = gsf_input_stdio_new(native.c_str(), &err);
  if (!in) {
    if (err) g_error_free(err);
    return access(native.c_str(), R_OK) == 0 ? compound_result::damaged : compound_result::io_error;
  }
  auto state = std::make_shared<file_state>();
  state->path = std::string(path);
  compound_result r = open_source(in, state);
  if (r != compound_result::ok) return r;
  // A save replaces the file through its folder, so both must be writable;
  // a file without any write bit counts as read-only whoever opens it.
  std::string folder = native.substr(0, native.find_last_of('/') + 1);
  struct stat st;
  state->read_only = !want_write || stat(native.c_str(), &st) != 0 || !(st.st_mode & 0222) ||
                     access(native.c_str(), W_OK) != 0 || access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
  out.file_ = state;
  return compound_result::ok;
}

compound_result compound_file::open_memory(const void* data, size_t size, compound_file& out) {
  if (!ensure_gsf()) return compound_result::io_error;
  GsfInput* in = gsf_input_memory_new_clone(static_cast<const guint8*>(data), gsf_off_t(size));
  if (!in) return compound_result::damaged;
  auto state = std::make_shared<file_state>();
  compound_result r = open_source(in, state);
  if (r != compound_result::ok) return r;
  out.file_ = state;
  return compound_result::ok;
}

bool compound_file::read_only() const { return file_ && file_->read_only; }

const std::string& compound_file::path() const {
  static const std::string none;
  return file_ ? file_->path : none;
}

compound_storage compound_file::root() {
  compound_storage s;
  if (!file_) return s;
  s.node_ = file_->root;
  s.file_ = file_;
  return s;
}
