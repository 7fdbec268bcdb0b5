// Storages and streams of the working tree.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/compound/compound_node.h"
#include "platform/text/casefold.h"

using namespace plat_compound;

// Looks up and edits entries in the in-memory tree of nodes that storage and stream handles point
// into. Methods that work on a storage's entries check the handle, and for edits the shared
// read_only flag, then call load_children so that find_child sees the full list. Streams are
// handed out with their bytes already loaded, so the stream methods use the node's data directly.
// Handles share nodes, so a change made through one shows in the others, and nothing here writes
// to disk.
bool plat_compound_name_ok(std::u16string_view name) {
  if (name.empty() || name.size() > 31) return false;
  return name.find_first_of(u"/\\:!") == std::u16string_view::npos;
}

namespace {

using node_list = std::vector<std::shared_ptr<node>>;

// Callers run load_children first: an unlisted storage has an empty vector and would look as if it
// had no such entry. The iterator is good only until the list is next changed.
node_list::iterator find_child(node& dir, std::u16string_view name) {
  return std::find_if(dir.children.begin(), dir.children.end(),
                      [&](const std::shared_ptr<node>& c) { return plat_equal_nocase(c->name, name); });
}

}  // namespace

std::u16string compound_storage::name() const { return node_ ? node_->name : std::u16string(); }

compound_result compound_storage::entries(std::vector<compound_entry>& out) {
  out.clear();
  if (!node_) return compound_result::not_found;
  compound_result r = load_children(*node_);
  if (r != compound_result::ok) return r;
  for (const auto& c : node_->children) {
    compound_entry e;
    e.name = c->name;
    e.storage = c->storage;
    // An unopened stream reports the size noted from its source, so listing a storage reads no
    // stream data.
    if (!c->storage) e.size = c->loaded ? c->data.size() : c->source_size;
    out.push_back(std::move(e));
  }
  return compound_result::ok;
}

compound_result compound_storage::open_storage(std::u16string_view name, compound_storage& out) {
  if (!node_) return compound_result::not_found;
  compound_result r = load_children(*node_);
  if (r != compound_result::ok) return r;
  auto it = find_child(*node_, name);
  if (it == node_->children.end()) return compound_result::not_found;
  if (!(*it)->storage) return compound_result::wrong_kind;
  out.node_ = *it;
  out.file_ = file_;
  return compound_result::ok;
}

compound_result compound_storage::open_stream(std::u16string_view name, compound_stream& out) {
  if (!node_) return compound_result::not_found;
  compound_result r = load_children(*node_);
  if (r != compound_result::ok) return r;
  auto it = find_child(*node_, name);
  if (it == node_->children.end()) return compound_result::not_found;
  if ((*it)->storage) return compound_result::wrong_kind;
  // Loading before the handle is filled in keeps the rule that a valid stream handle has its bytes
  // in memory; size, seek, read and write do not check for it.
  r = load_data(**it);
  if (r != compound_result::ok) return r;
  out.node_ = *it;
  out.file_ = file_;
  out.pos_ = 0;
  return compound_result::ok;
}

namespace {

compound_result make_child(node& dir, bool read_only, std::u16string_view name, bool storage, bool replace,
                           std::shared_ptr<node>& made) {
  if (read_only) return compound_result::read_only;
  if (!plat_compound_name_ok(name)) return compound_result::bad_name;
  compound_result r = load_children(dir);
  if (r != compound_result::ok) return r;
  auto it = find_child(dir, name);
  if (it != dir.children.end()) {
    if (!replace) return compound_result::exists;
    // This only takes the entry out of the tree. Handles opened on it earlier keep the old node
    // alive, but what they write no longer reaches a save.
    dir.children.erase(it);
  }
  made = std::make_shared<node>();
  made->name = std::u16string(name);
  made->storage = storage;
  // A new node has no source to read. Without this mark, entries would report a new stream's
  // source_size, 0, whatever had been written to it.
  made->loaded = true;
  dir.children.push_back(made);
  return compound_result::ok;
}

}  // namespace

compound_result compound_storage::create_storage(std::u16string_view name, compound_storage& out, bool replace) {
  if (!node_) return compound_result::not_found;
  std::shared_ptr<node> made;
  compound_result r = make_child(*node_, file_->read_only, name, true, replace, made);
  if (r != compound_result::ok) return r;
  out.node_ = made;
  out.file_ = file_;
  return r;
}

compound_result compound_storage::create_stream(std::u16string_view name, compound_stream& out, bool replace) {
  if (!node_) return compound_result::not_found;
  std::shared_ptr<node> made;
  compound_result r = make_child(*node_, file_->read_only, name, false, replace, made);
  if (r != compound_result::ok) return r;
  out.node_ = made;
  out.file_ = file_;
  out.pos_ = 0;
  return r;
}

compound_result compound_storage::remove(std::u16string_view name) {
  if (!node_) return compound_result::not_found;
  if (file_->read_only) return compound_result::read_only;
  compound_result r = load_children(*node_);
  if (r != compound_result::ok) return r;
  auto it = find_child(*node_, name);
  if (it == node_->children.end()) return compound_result::not_found;
  node_->children.erase(it);
  return compound_result::ok;
}

compound_result compound_storage::rename(std::u16string_view from, std::u16string_view to) {
  if (!node_) return compound_result::not_found;
  if (file_->read_only) return compound_result::read_only;
  if (!plat_compound_name_ok(to)) return compound_result::bad_name;
  compound_result r = load_children(*node_);
  if (r != compound_result::ok) return r;
  auto it = find_child(*node_, from);
  if (it == node_->children.end()) return compound_result::not_found;
  auto other = find_child(*node_, to);
  // Finding the same entry under both names is no clash, so a rename that only changes case, such
  // as "contents" to "Contents", goes through.
  if (other != node_->children.end() && other != it) return compound_result::exists;
  (*it)->name = std::u16string(to);
  return compound_result::ok;
}

compound_clsid compound_storage::clsid() const { return node_ ? node_->clsid : compound_clsid{}; }

compound_result compound_storage::set_clsid(const compound_clsid& id) {
  if (!node_) return compound_result::not_found;
  if (file_->read_only) return compound_result::read_only;
  node_->clsid = id;
  return compound_result::ok;
}

namespace {

// A deep copy of `n` that keeps referring to the same sources, so nothing
// has to be read now.
std::shared_ptr<node> clone(const node& n) {
  // The node copy duplicates loaded bytes and takes another reference to the source, but its child
  // pointers still lead to the original's children. The loop replaces each with its own clone, so
  // later edits on one side do not show on the other.
  auto c = std::make_shared<node>(n);
  for (auto& child : c->children) child = clone(*child);
  return c;
}

}  // namespace

compound_result compound_storage::copy_to(compound_storage& target) {
  if (!node_ || !target.node_) return compound_result::not_found;
  if (target.file_->read_only) return compound_result::read_only;
  // Both lists are loaded before anything changes, so a directory that cannot be read leaves the
  // target as it was.
  compound_result r = load_children(*node_);
  if (r == compound_result::ok) r = load_children(*target.node_);
  if (r != compound_result::ok) return r;
  node_list copies;
  // All clones are made before the target is touched. The target may be this same storage, and
  // erasing from its list while walking it would break the loop.
  for (const auto& c : node_->children) copies.push_back(clone(*c));
  for (auto& c : copies) {
    auto it = find_child(*target.node_, c->name);
    if (it != target.node_->children.end()) target.node_->children.erase(it);
    target.node_->children.push_back(std::move(c));
  }
  return compound_result::ok;
}

// ---- streams ----------------------------------------------------------------

std::u16string compound_stream::name() const { return node_ ? node_->name : std::u16string(); }

uint64_t compound_stream::size() const { return node_ ? node_->data.size() : 0; }

// The reference leads to the shared vector itself, so a write or set_size through another handle
// changes what it shows and may move the bytes. An empty handle gets a static empty vector.
const std::vector<uint8_t>& compound_stream::bytes() const {
  static const std::vector<uint8_t> none;
  return node_ ? node_->data : none;
}

bool compound_stream::seek(int64_t offset, int origin) {
  if (!node_) return false;
  int64_t base = origin == 1 ? int64_t(pos_) : origin == 2 ? int64_t(node_->data.size()) : 0;
  if (origin < 0 || origin > 2) return false;
  // The upper limit is tested by subtraction because base + offset could overflow. From position
  // 10, an offset of -11 gives -1 and fails; the position then stays at 10.
  if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset)) return false;
  pos_ = uint64_t(base + offset);
  return true;
}

size_t compound_stream::read(void* out, size_t count) {
  // Stopping at or past the end also keeps the subtraction below from wrapping. With 300 bytes,
  // position 290 and count 20, the read gives 10.
  if (!node_ || pos_ >= node_->data.size()) return 0;
  size_t n = std::min<uint64_t>(count, node_->data.size() - pos_);
  std::memcpy(out, node_->data.data() + pos_, n);
  pos_ += n;
  return n;
}

compound_result compound_stream::write(const void* data, size_t count) {
  if (!node_) return compound_result::not_found;
  if (file_->read_only) return compound_result::read_only;
  // An empty write ends here, so it does not extend the stream even when the position lies past
  // the end.
  if (count == 0) return compound_result::ok;
  auto& d = node_->data;
  try {
    if (pos_ > d.max_size() - count) throw std::length_error("stream too large");
    // Grows only, and resize fills new bytes with zeros: 3 bytes, position 5 and count 2 give 7
    // bytes, with 3 and 4 zero.
    if (pos_ + count > d.size()) d.resize(pos_ + count);
  } catch (const std::exception&) {
    return compound_result::io_error;
  }
  std::memcpy(d.data() + pos_, data, count);
  pos_ += count;
  return compound_result::ok;
}

compound_result compound_stream::set_size(uint64_t size) {
  if (!node_) return compound_result::not_found;
  if (file_->read_only) return compound_result::read_only;
  try {
    // Growth adds zeros. Positions of open handles are not moved, so after a cut one may lie past
    // the end, where it reads 0 bytes.
    node_->data.resize(size);
  } catch (const std::exception&) {
    return compound_result::io_error;
  }
  return compound_result::ok;
}
