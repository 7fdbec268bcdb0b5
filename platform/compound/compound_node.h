#pragma once
// The working tree of a compound file: nodes that still refer to their
// source entry in the file read by libgsf until they are first opened.
#include <gsf/gsf.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/compound/compound_file.h"

namespace plat_compound {

// One reference to a libgsf object (GsfInput or GsfOutput), dropped with the
// holder.
struct gsf_ref {
  GObject* obj = nullptr;
  gsf_ref() = default;
  explicit gsf_ref(gpointer adopt) : obj(G_OBJECT(adopt)) {}
  gsf_ref(const gsf_ref& o) : obj(o.obj) {
    if (obj) g_object_ref(obj);
  }
  gsf_ref& operator=(const gsf_ref& o) {
    if (o.obj) g_object_ref(o.obj);
    if (obj) g_object_unref(obj);
    obj = o.obj;
    return *this;
  }
  ~gsf_ref() {
    if (obj) g_object_unref(obj);
  }
  GsfInput* input() const { return GSF_INPUT(obj); }
  explicit operator bool() const { return obj != nullptr; }
};

struct node {
  std::u16string name;
  bool storage = false;
  compound_clsid clsid{};
  // The entry in the source file; null for entries made in memory.
  gsf_ref source;
  // Storages: children listed. Streams: data read.
  bool loaded = false;
  std::vector<std::shared_ptr<node>> children;
  std::vector<uint8_t> data;
  uint64_t source_size = 0;  // streams not yet loaded
};

struct file_state {
  std::string path;
  bool read_only = false;
  std::shared_ptr<node> root;
};

bool ensure_gsf();
// Lists a storage's children from its source (once).
compound_result load_children(node& n);
// Reads a stream's bytes from its source (once).
compound_result load_data(node& n);
// Reads every byte of a libgsf input in bounded chunks (so a damaged size
// never sizes an allocation); false when a read fails.
bool read_all(GsfInput* in, std::vector<uint8_t>& out);
// A node for the source entry `in` (a child of a storage).
std::shared_ptr<node> node_from_source(GsfInput* in);

}  // namespace plat_compound
