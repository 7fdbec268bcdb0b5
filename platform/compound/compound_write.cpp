// Saving compound files: the tree goes through libgsf's MS-OLE writer into
// memory, then replaces the file through a temporary name.
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/compound/compound_node.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"

using namespace plat_compound;

namespace {

// Copies a stream that was never opened straight from its source.
bool copy_source(GsfInput* in, GsfOutput* out) {
  // Clones made by copy_to share one input, and so its read position. Without the rewind, a second
  // copy or a second save would start at the end and write nothing.
  if (gsf_input_seek(in, 0, G_SEEK_SET)) return false;
  gsf_off_t left = gsf_input_remaining(in);
  while (left > 0) {
    // For 150000 bytes the chunks are 65536, 65536 and 18928.
    size_t chunk = size_t(left < 65536 ? left : 65536);
    const guint8* bytes = gsf_input_read(in, chunk, nullptr);
    if (!bytes || !gsf_output_write(out, chunk, bytes)) return false;
    left -= gsf_off_t(chunk);
  }
  return true;
}

// The order in which the reader lists a storage's entries: shorter names
// first, then by the upper case of each unit. Writing in that order means a
// file read and saved again comes out byte for byte as it was.
bool directory_order(const node* a, const node* b) {
  // Length decides first, so "Inner" (5 units) comes before "CONTENTS" (8) although C sorts before
  // I.
  if (a->name.size() != b->name.size()) return a->name.size() < b->name.size();
  for (size_t i = 0; i < a->name.size(); ++i) {
    const char16_t x = plat_upper_case(a->name[i]), y = plat_upper_case(b->name[i]);
    if (x != y) return x < y;
  }
  return false;
}

compound_result write_children(GsfOutfile* out, node& dir) {
  // A storage that was never opened has an empty list until this call, and would be saved without
  // its entries.
  compound_result r = load_children(dir);
  if (r != compound_result::ok) return r;
  // Sorting plain pointers leaves dir.children in its own order, which entries() shows.
  std::vector<node*> ordered;
  for (const auto& child : dir.children) ordered.push_back(child.get());
  std::stable_sort(ordered.begin(), ordered.end(), directory_order);
  for (node* child : ordered) {
    std::string name = plat_utf16_to_utf8(child->name);
    GsfOutput* o = gsf_outfile_new_child(out, name.c_str(), child->storage);
    if (!o) return compound_result::io_error;
    bool ok = true;
    if (child->storage) {
      gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(o), child->clsid.data());
      r = write_children(GSF_OUTFILE(o), *child);
      ok = r == compound_result::ok;
    } else if (child->loaded || !child->source) {
      // An empty stream already has its entry from gsf_outfile_new_child; only the write is
      // skipped.
      ok = child->data.empty() || gsf_output_write(o, child->data.size(), child->data.data());
      if (!ok) r = compound_result::io_error;
    } else {
      ok = copy_source(child->source.input(), o);
      if (!ok) r = compound_result::damaged;
    }
    // The child is closed and released before the error checks, so failures do not leak it. Its
    // own error is returned ahead of a failed close.
    bool closed = gsf_output_close(o);
    g_object_unref(o);
    if (!ok) return r;
    if (!closed) return compound_result::io_error;
  }
  return compound_result::ok;
}

}  // namespace

compound_result compound_file::save_to_memory(std::vector<uint8_t>& out) {
  if (!file_) return compound_result::not_found;
  if (!ensure_gsf()) return compound_result::io_error;
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* outfile = gsf_outfile_msole_new(sink);
  gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(outfile), file_->root->clsid.data());
  compound_result r = write_children(outfile, *file_->root);
  // Closing the outfile writes the directory and allocation tables, so the sink holds a complete
  // file only after this.
  bool closed = gsf_output_close(GSF_OUTPUT(outfile));
  g_object_unref(outfile);
  if (r == compound_result::ok && !closed) r = compound_result::io_error;
  if (r == compound_result::ok) {
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
    gsf_off_t size = gsf_output_size(sink);
    // The caller's vector is assigned only on success; after a failure it keeps its old contents.
    out.assign(bytes, bytes + size);
  }
  if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
  g_object_unref(sink);
  return r;
}

compound_result compound_file::save() {
  if (!file_) return compound_result::not_found;
  if (file_->read_only) return compound_result::read_only;
  if (file_->path.empty()) return compound_result::not_found;
  std::vector<uint8_t> bytes;
  // The whole image is built in memory first, so a damaged source or failed write ends the save
  // before the existing file is touched.
  compound_result r = save_to_memory(bytes);
  if (r != compound_result::ok) return r;
  std::string native = plat_native_path(file_->path, true);
  if (native.empty()) return errno == ENOENT ? compound_result::not_found : compound_result::io_error;
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return plat_write_file_replacing(native, view) ? compound_result::ok : compound_result::io_error;
}

compound_result compound_file::save_as(std::string_view path) {
  if (!file_) return compound_result::not_found;
  std::string old_path = file_->path;
  bool old_read_only = file_->read_only;
  // save() takes its target and permission from the shared state, so both are switched before the
  // call and put back if it fails. Storage and stream handles already open see the change too.
  file_->path = std::string(path);
  file_->read_only = false;
  compound_result r = save();
  if (r != compound_result::ok) {
    file_->path = old_path;
    file_->read_only = old_read_only;
  }
  return r;
}
