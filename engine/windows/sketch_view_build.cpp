// The working copy of a sketch view: the stored records of the view (and of
// the master view before them) copied into a store of their own, records
// that do not lie whole within their store dropped, arrows kept only where
// the equations back them, missing causes added as shadows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_file_internal.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/windows/sketch_arrow.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_picture.h"
#include "engine/windows/sketch_view.h"

namespace {

constexpr int MSG_TOO_MANY_OBJECTS = 1624;
constexpr int MSG_NEW_VIEW = 1330;
constexpr int32_t SHADOW_COLOUR = 0x808080;
// Enough for the 16-bit length and the type byte, which are read before the rest of a record.
constexpr uint32_t STORED_ITEM_MIN = 4;

// One stored record, checked against its store: its bytes, or null when its
// index entry starts no item of the store or its length passes the item.
const uint8_t* stored_record(const sketch_view& view, const store_view& items, uint32_t k, uint32_t* length) {
  // Only the record as a whole is checked here; callers still compare the parts they read with
  // `length`. Index entry 0 marks a number without a record.
  if (k >= view.index_array.size()) return nullptr;
  auto at = static_cast<uint32_t>(view.index_array[k]);
  uint32_t room = 0;
  if (at == 0 || !items.item(at, STORED_ITEM_MIN, &room)) return nullptr;
  const uint8_t* r = items.bytes(at);
  uint32_t len = static_cast<uint16_t>(sk16(r, 0));
  if (len < STORED_ITEM_MIN || len > room) return nullptr;
  *length = len;
  return r;
}

// A NUL inside [from, end): the text's length, else -1.
int32_t text_length(const uint8_t* r, uint32_t from, uint32_t end) {
  for (uint32_t i = from; i < end; ++i)
    if (r[i] == 0) return static_cast<int32_t>(i - from);
  return -1;
}

// The state of one build. Nodes are copied first and leave their cause lists in `causes`; arrows
// then mark the causes they show, and what stays unmarked becomes a shadow. A slot whose record is
// dropped stays empty, so the numbers the arrows refer to keep their meaning.
struct builder {
  output_record* record;
  sketch_fields* sk;
  sketch_working_view* view;
  model_db model;
  // Holds lists only for primary occurrences in the view's own records; an object without an entry
  // here has its arrows accepted unchecked.
  std::map<uint32_t, sketch_cause_list> causes;  // by object slot
  bool keep_state;
  // Set by `place` when the object limit is reached; make_sketch_view_current then gives up the
  // whole copy.
  bool overflow = false;
  // Checks through chains of node objects are bounded, so that a view whose
  // arrows loop among such objects cannot keep the check going.
  int check_budget = 0;

  // The pointer holds only until the next `place`, which may move the store.
  uint8_t* at(uint32_t slot) { return sketch_object(view, slot); }

  // Room for record `slot` of `bytes`, zeroed.
  uint8_t* place(uint32_t slot, uint32_t bytes) {
    if (slot >= SKETCH_MAX_OBJECTS) {
      overflow = true;
      return nullptr;
    }
    // Grows with 21 slots to spare, so a run of added shadows does not resize each time: slot 40
    // in a 40-entry index makes it 61 long. The pictures must be as long as the index because both
    // are addressed by slot.
    if (slot >= view->index.size()) view->index.resize(slot + 21, 0);
    if (slot >= view->pictures.size()) view->pictures.resize(view->index.size(), nullptr);
    uint32_t item = cblock_alloc_item(view->store, bytes, true, 0);
    // Without an item the slot stays empty and `overflow` stays false, so only this record is
    // lost.
    if (!item) return nullptr;
    view->index[slot] = item;
    auto* r = reinterpret_cast<uint8_t*>(hblock_words(view->store) + item);
    std::memset(r, 0, bytes);
    sk_put16(r, 0, static_cast<int32_t>(bytes));
    return r;
  }

  // Bit 0x20 survives only with a level in range: 0x23 stays as it is, while 30 becomes 17 and
  // 0x45 becomes 5, losing its 0x40.
  void clamp_hidden(uint8_t* h) {
    if ((*h & ~0x20) > 17) *h = static_cast<uint8_t>((*h & 0x1F) > 17 ? 17 : (*h & 0x1F));
  }

  // The index must be checked before the kind, name and flags are read, since those look the
  // variable up by it.
  bool variable_usable(int32_t v) {
    return v > 0 && model_valid_index(model, v) && var_kind_of(model, v) <= 30 && var_record(model, v)[VR_NAME] != 0 &&
           (var_flags_of(model, v) & 0x3000) == 0;
  }

  // Checks everything before a slot is filled, so a rejected record leaves no half-written object
  // behind. The stored header is 24, 40 or 72 bytes long depending on byte 19; the working header
  // has only two sizes, and the text moves to follow it.
  void copy_node(const sketch_view& from, const store_view& items, uint32_t k, uint32_t slot, bool master) {
    uint32_t len = 0;
    const uint8_t* s = stored_record(from, items, k, &len);
    if (!s || s[2] < SK_VARIABLE) return;
    uint8_t attr = s[19];
    uint32_t stored_head = attr == 0 ? 24 : (attr & 0x20) ? 72 : 40;
    if (len < stored_head) return;
    uint32_t head = (attr & 0x20) ? SN_HEADER_FACE : SN_HEADER;
    bool with_text = s[2] == SK_COMMENT || (s[17] & 4);
    int32_t text = 0;
    if (with_text) {
      text = text_length(s, stored_head, len);
      if (text < 0) return;  // an unterminated text: the record is dropped
    }
    uint8_t type = s[2];
    // Owned here until view->pictures takes it over, so every return after the loading must free
    // it.
    sketch_picture* picture = nullptr;
    if (type >= SK_BITMAP && type <= SK_ENH_METAFILE) {
      if (k >= from.item_data.size() || from.item_data[k].sized.size() < 8) return;
      // A metafile that does not fit its block keeps its object, without a picture.
      picture = load_sketch_picture(type, from.item_data[k].sized);
    } else if (type > SK_COMMENT) {
      return;
    }
    // A variable deleted or made unusable since the view was stored takes its object with it;
    // arrows that refer to the slot are then dropped in copy_arrow.
    if (type == SK_VARIABLE && !variable_usable(sk32(s, 4))) {
      free_sketch_picture(picture);
      return;
    }
    uint8_t* r = place(slot, head + (with_text ? static_cast<uint32_t>(text) + 1 : 0));
    if (!r) {
      free_sketch_picture(picture);
      return;
    }
    // Bytes 0 and 1 are left out because `place` has already written the working length there,
    // which can differ from the stored one.
    std::memcpy(r + 2, s + 2, stored_head - 2);
    // The short header has no colours, so both fields are set to -1 rather than left at the 0 of
    // the cleared record, which would be black.
    if (stored_head == 24) {
      sk_put32(r, 24, -1);
      sk_put32(r, 28, -1);
    }
    if (with_text) std::memcpy(r + head, s + stored_head, static_cast<size_t>(text) + 1);
    if (!keep_state) r[3] = 0;
    // Bit 1 of the state byte marks an object that comes from the master view.
    if (master) r[3] |= 2;
    clamp_hidden(&r[18]);
    view->pictures[slot] = picture;
    if (type >= SK_BITMAP) sk_put32(r, 4, 0);
    if (type == SK_COMMENT) {
      if (r[17] & 8) {
        sk->io_state = 1;
        sk_put32(r, 4, 0);
      } else if (sk32(r, 4) < 0 || sk32(r, 4) > 50) {
        sk_put32(r, 4, 0);
      }
    }
    // Secondary occurrences and master objects get no list, so they never gain shadows.
    if (type == SK_VARIABLE && (r[17] & 1) && !master) collect_causes(model, sk32(r, 4), &causes[slot], false);
  }

  // The variable an arrow's end object stands for (a valve paired with its
  // rate stands for the rate), or 0.
  uint32_t end_object(uint32_t slot) {
    // Slot + 1 can be relied on because the pairing pass has already cleared 0x20 on valves that
    // are not followed by an attached variable.
    const uint8_t* r = at(slot);
    if (r && r[2] == SK_VALVE && (r[16] & 0x20)) return slot + 1;
    return slot;
  }

  // 0 drop, 1 keep, 2 keep as a delayed cause.
  int cause_link_state(uint32_t start, sketch_cause_list& list, std::vector<size_t>* took, int depth) {
    // Follows an arrow's start back to the variables behind it and marks them in `list`. The depth
    // limit of 64 stops a loop among nodes, and the budget limits the total work where many
    // branches meet.
    const uint8_t* s = at(start);
    if (!s || s[2] < SK_VARIABLE || depth > 64 || --check_budget < 0) return 0;
    int32_t v = 0;
    if (s[2] == SK_VARIABLE) {
      v = sk32(s, 4);
    } else if ((s[17] & 1) && (s[16] & 0x20)) {
      const uint8_t* next = at(start + 1);
      if (next && next[2] == SK_VARIABLE) v = sk32(next, 4);
    }
    // A start that stands for a variable is decided at once: it is the effect itself, one of its
    // causes, or the arrow is refused.
    if (v) {
      if (v == list.causes[0]) return 1;
      for (size_t i = 1; i < list.causes.size(); ++i)
        if (list.causes[i] == v) {
          // Only marks made by this check go into `took`, so undoing a failed check leaves those
          // of earlier arrows alone.
          if (!list.matched[i]) {
            list.matched[i] = 1;
            took->push_back(i);
          }
          return (list.flags[i] & 2) ? 2 : 1;
        }
      return 0;
    }
    if (!(s[17] & 1)) return 0;
    // A node with this bit passes without a look at the arrows into it.
    if (s[17] & 0x40) return 1;
    // A node between: every arrow into it must pass for the same list.
    bool any = false;
    // Sees only arrows already in the working copy, so the arrows into a node must be stored
    // before the one that leaves it.
    for (uint32_t n = 1; n < sketch_count(view); ++n) {
      const uint8_t* a = at(n);
      if (!a || a[2] != SK_ARROW || static_cast<uint16_t>(sk16(a, 6)) != start) continue;
      any = true;
      // A delayed cause counts as plain success here, so the answer 2 does not travel through a
      // node between.
      if (!cause_link_state(static_cast<uint16_t>(sk16(a, 4)), list, took, depth + 1)) return 0;
    }
    return any ? 1 : 0;
  }

  // A stored arrow is 16 fixed bytes, 4 bytes for each point, the attributes and then the label.
  // With 2 points and 12 attribute bytes, the points end at 24 and the label starts at 36. Each
  // part is checked against the record's length before it is used.
  void copy_arrow(const sketch_view& from, const store_view& items, uint32_t k, uint32_t slot, uint32_t offset,
                  bool master) {
    uint32_t len = 0;
    const uint8_t* s = stored_record(from, items, k, &len);
    if (!s || s[2] != SK_ARROW || len < 16) return;
    // A point count of 0 is read as 1, so an arrow has at least one point.
    uint32_t n = std::max<uint32_t>(1, s[13]);
    uint32_t points_end = 16 + 4 * n;
    if (points_end > len) return;  // the points run past the record
    uint32_t stored_attr = s[12] == 0 ? 0 : (s[12] & 0x20) ? 44 : 12;
    // The short attributes take 12 bytes in the file and 10 in the working copy, so offsets behind
    // them must be worked out separately for each.
    uint32_t work_attr = s[12] == 0 ? 0 : (s[12] & 0x20) ? 44 : 10;
    int32_t label = -1;
    if (s[10] == 1) {
      if (points_end + stored_attr > len) return;
      label = text_length(s, points_end + stored_attr, len);
      if (label < 0) return;
    } else if (points_end + stored_attr > len) {
      return;
    }
    uint32_t from_slot = static_cast<uint16_t>(sk16(s, 4)), to_slot = static_cast<uint16_t>(sk16(s, 6));
    if (!from_slot || !to_slot) return;
    // Stored ends are numbered within their own view; the offset moves them behind the master's
    // objects. With 10 master objects, end 3 becomes slot 13.
    from_slot += offset;
    to_slot += offset;
    const uint8_t* start = at(from_slot);
    uint32_t end = end_object(to_slot);
    const uint8_t* e = at(end);
    // Both ends must have survived copy_node, and the end must accept incoming arrows (bit 0 of
    // byte 17).
    if (!start || !e || start[2] < SK_VARIABLE || e[2] < SK_VARIABLE || !(e[17] & 1)) return;
    int cause = 0;
    if (e[2] == SK_VARIABLE) {
      auto list = causes.find(end);
      if (list != causes.end()) {
        std::vector<size_t> took;
        check_budget = 10000;
        cause = cause_link_state(from_slot, list->second, &took, 0);
        if (!cause) {
          // Takes back this arrow's marks, so that causes it reached in vain can still come in as
          // shadows.
          for (size_t i : took) list->second.matched[i] = 0;
          return;
        }
      } else {
        cause = 1;  // master records and secondary copies are not checked
      }
    } else if (!(start[17] & 2)) {
      // An arrow into anything but a variable needs a start with bit 1 of byte 17 set.
      return;
    }
    // Read before the store grows: a new record may move the others.
    bool end_hidden = e[18] & 0x40;
    uint32_t bytes = SA_POINTS + 4 * n + work_attr + (label >= 0 ? static_cast<uint32_t>(label) + 1 : 0);
    uint8_t* r = place(slot, bytes);
    if (!r) return;
    std::memcpy(r + 2, s + 2, 14);
    // Rewritten after the copy, which brought in the numbers from before the offset.
    sk_put16(r, 4, static_cast<int32_t>(from_slot));
    sk_put16(r, 6, static_cast<int32_t>(to_slot));
    r[13] = static_cast<uint8_t>(n);
    std::memcpy(r + SA_POINTS, s + 16, 4 * n);
    if (work_attr == 44) {
      std::memcpy(r + SA_POINTS + 4 * n, s + points_end, 44);
    } else if (work_attr) {
      // The last 4 of the 10 working bytes stay zero from `place`.
      std::memcpy(r + SA_POINTS + 4 * n, s + points_end, 6);  // colour, size, style
    }
    if (label >= 0)
      std::memcpy(r + SA_POINTS + 4 * n + work_attr, s + points_end + stored_attr, static_cast<size_t>(label) + 1);
    if (!keep_state) r[3] = 0;
    if (master) r[3] |= 2;
    if (cause == 2) r[15] |= 1;
    if ((r[9] & ~0x20) > 17 && r[9] < 64) r[9] = static_cast<uint8_t>(std::min(r[9] & 0x1F, 17));
    // An arrow is hidden along with the object it points to.
    if (end_hidden) r[9] |= 0x40;
  }

  void copy_records(const sketch_view& from, uint32_t offset, bool master) {
    uint32_t count = get_count(from);
    store_view items(from.items);
    // Slot 0 is never an object, so record k lands in slot offset + k and the loop starts at 1.
    for (uint32_t k = 1; k < count; ++k) copy_node(from, items, k, offset + k, master);
  }
  void copy_arrows(const sketch_view& from, uint32_t offset, bool master) {
    uint32_t count = get_count(from);
    store_view items(from.items);
    for (uint32_t k = 1; k < count; ++k) copy_arrow(from, items, k, offset + k, offset, master);
  }
  static uint32_t get_count(const sketch_view& v) {
    // The count includes the unused slot 0, and it is held to the index size so that a larger
    // stored count cannot run past the index.
    uint32_t count = static_cast<uint16_t>(sk16(v.record, SV_COUNT));
    return std::min<uint32_t>(count, static_cast<uint32_t>(v.index_array.size()));
  }

  // A shadow variable below the effect it causes, with its arrow.
  bool add_shadow(uint32_t effect_slot, int32_t cause, uint8_t cause_flags, int mode, bool level_shadows,
                  int32_t line_height) {
    // Because the count includes slot 0, it is also the number of the next free slot.
    uint32_t count = sketch_count(view);
    const uint8_t* effect = at(effect_slot);
    // Read before the first `place`, after which `effect` may point at the store's old position.
    int32_t x = sk16(effect, 8), y = sk16(effect, 10) + sk16(effect, 14) + line_height;
    // Only a primary occurrence is reused. Shadows are not primary, so a cause missing at two
    // effects gets a shadow below each.
    uint32_t found = find_sketch_variable_object(sk, cause, false);
    uint32_t cause_slot = found;
    if (!found) {
      cause_slot = count++;
      uint8_t* r = place(cause_slot, SN_HEADER);
      if (!r) return false;
      r[2] = SK_VARIABLE;
      sk_put32(r, 4, cause);
      sk_put16(r, 8, x);
      sk_put16(r, 10, y);
      r[16] = 8;  // shadows are text boxes
      r[17] = var_record(model, cause)[VR_EQUATION] ? 2 : 3;
      r[17] &= static_cast<uint8_t>(~1);  // a shadow is never the primary occurrence
      r[19] = 3;
      sk_put32(r, 24, SHADOW_COLOUR);
      sk_put32(r, 28, -1);
      sk_put32(r, 32, SHADOW_COLOUR);
      r[20] = 255;
      if (mode == 2) r[3] |= 1;
      // One level above the current one, 17 at most: with hidden level 3 the shadow is put on
      // level 4.
      if (level_shadows) r[18] = static_cast<uint8_t>(std::min(sk->hidden_level + 1, 17));
      sk->geometry_changed = 1;
    }
    uint32_t arrow_slot = count++;
    uint8_t* a = place(arrow_slot, SA_POINTS + 4);
    if (!a) return false;
    a[2] = SK_ARROW;
    sk_put16(a, 4, static_cast<int32_t>(cause_slot));
    sk_put16(a, 6, static_cast<int32_t>(effect_slot));
    a[13] = 1;
    a[14] = 64;
    if (cause_flags & 2) a[15] |= 1;
    if (mode == 2) a[3] |= 1;
    if (level_shadows) a[9] = static_cast<uint8_t>(std::min(sk->hidden_level + 1, 17));
    // Written last, so a shadow whose arrow could not be placed stays outside the count and the
    // loops that run to it.
    sk_put16(view->header, SV_COUNT, static_cast<int32_t>(count));
    return true;
  }
};

void set_engine_view_defaults(uint8_t* header) {
  sk_put32(header, SV_BACKGROUND, -1);
  sk_put32(header, SV_LINE_COLOUR, 0);
  sk_put32(header, SV_ARROW_COLOUR, 0xFF0000);
  sk_put32(header, SV_DELAY_COLOUR, 0xC0C0C0);
  sk_put32(header, SV_FILL_COLOUR, -1);
  std::memcpy(header + SV_FONT, &engine_settings.fonts[0], sizeof(font_desc));
}

}  // namespace

// Null for slot 0, a number past the index or a dropped record, so callers must test each slot.
// The pointer goes stale when a later record moves the store.
uint8_t* sketch_object(const sketch_working_view* view, uint32_t n) {
  if (!view || n == 0 || n >= view->index.size() || !view->index[n]) return nullptr;
  return reinterpret_cast<uint8_t*>(hblock_words(view->store) + view->index[n]);
}

// A plain level shows from there upwards: 3 shows at 3, 4 and so on. With 0x20 set it shows at its
// own level only, so 0x23 shows at 3 but not at 4. Level 17 shows both, while an object with 0x40
// set stays hidden at every level up to 17.
bool sketch_level_shows(uint8_t h, uint8_t level) {
  uint8_t bare = h & static_cast<uint8_t>(~0x20);
  return h <= level || bare == level || (level == 17 && bare <= 17);
}

// Deletes the view itself too, so the owner must clear its pointer afterwards.
void free_sketch_view_store(sketch_working_view* view) {
  if (!view) return;
  for (void* p : view->pictures) free_sketch_picture(p);
  view->pictures.clear();
  if (view->store) hblock_destroy(view->store);
  view->store = 0;
  view->index.clear();
  delete view;
}

uint32_t find_sketch_variable_object(const sketch_fields* sk, int32_t variable, bool accept_secondary) {
  uint32_t last = 0;
  // The first primary occurrence ends the search, while secondary ones overwrite each other, which
  // leaves the last.
  for (uint32_t n = 1; n < sketch_count(sk->view); ++n) {
    const uint8_t* r = sketch_object(sk->view, n);
    if (!r || r[2] != SK_VARIABLE || sk32(r, 4) != variable) continue;
    if (r[17] & 1) return n;
    last = n;
  }
  return accept_secondary ? last : 0;
}

// `hw` and `hh` are half sizes around the centre; the extent is kept as left, top, right, bottom.
void extend_sketch_extent(sketch_fields* sk, int32_t x, int32_t y, int32_t hw, int32_t hh) {
  sk->extent[0] = std::min(sk->extent[0], x - hw);
  sk->extent[1] = std::min(sk->extent[1], y - hh);
  sk->extent[2] = std::max(sk->extent[2], x + hw);
  sk->extent[3] = std::max(sk->extent[3], y + hh);
}

// The steps depend on each other: the old copy goes, the view is chosen, nodes are copied,
// pairings settled, arrows checked, shadows added, and only then is everything sized and laid out.
// `building` is set and the record is locked and not drawable throughout.
int make_sketch_view_current(output_record* record, int number, int step, bool level_shadows, int mode,
                             bool keep_state) {
  sketch_fields* sk = sketch_of(record);
  uint8_t drawable = record->drawable;
  record->drawable = 0;
  if (!lock_output(record, 5000, true)) {
    // The old view is still whole here, as nothing is released before the lock is held.
    record->drawable = drawable;
    return 0;
  }
  // The input objects' windows belong to the view being left.
  close_sketch_io_windows(record);
  free_sketch_view_store(sk->view);
  sk->view = nullptr;
  sk->view_index = -1;
  sk->io_state = 0;
  sk->master_number = 0;
  std::memset(sk->master_header, 0, sizeof sk->master_header);
  if (engine_settings.print_title) {
    mem_free(engine_settings.print_title);
    engine_settings.print_title = nullptr;
  }

  model_parts* parts = sk->model ? model_parts_of(sk->model) : nullptr;
  // Gives `views` something to refer to when there is no model.
  std::vector<sketch_view> none;
  const std::vector<sketch_view>& views = parts ? parts->sketch_views : none;
  auto named = [&](int v) {
    return v >= 0 && static_cast<size_t>(v) < views.size() && views[v].record[SV_NAME] != 0;
  };
  int n = static_cast<int>(views.size());
  // Any number outside the list, -1 included, starts from view 0, so the empty view below is made
  // only when no view has a name.
  if (number < 0 || number >= n) number = 0;
  if (!named(number) && step) {
    int v = number;
    while (v >= 0 && v < n && !named(v)) v += step;
    if (named(v)) number = v;
  }
  // Reached when the walk ran off the end: with views "" and "A", number 0 and step -1, no named
  // view is met and the search from the front picks 1.
  if (!named(number)) {
    number = -1;
    for (int v = 0; v < n && number < 0; ++v)
      if (named(v)) number = v;
  }

  auto* view = new sketch_working_view;
  sk->view = view;
  view->store = cblock_create(0, 0, false);
  sk->building = 1;
  builder b{record, sk, view, sk->model, {}, keep_state};
  uint32_t master_count = 0;
  if (number < 0) {
    // No view has a name: a new, empty one.
    std::string name = message_text(MSG_NEW_VIEW);
    size_t mark = name.find("%d");
    // Built by concatenation: the optimiser warns of overlapping copies in
    // an in-place replace.
    if (mark != std::string::npos) name = name.substr(0, mark) + "1" + name.substr(mark + 2);
    std::snprintf(reinterpret_cast<char*>(view->header + SV_NAME), SV_NAME_BYTES, "%s", name.c_str());
    // A count of 1 is slot 0 alone, so the view has no objects.
    sk_put16(view->header, SV_COUNT, 1);
    view->index.assign(20, 0);
    view->pictures.assign(20, nullptr);
    number = 0;
  } else {
    const sketch_view& own = views[number];
    std::memcpy(view->header, own.record, 128);
    int master = -1;
    if (own.record[SV_FLAGS] & 1) {
      // -1 says that the view is itself a master; otherwise the number is that of the master plus
      // one, and 0 means none.
      sk->master_number = -1;
      std::memcpy(sk->master_header, own.record, 128);
    } else if (!(own.record[SV_FLAGS] & 2)) {
      // The first other named view flagged as master is used; flag bit 1 of a view keeps the
      // master out of it.
      for (int v = 0; v < n && master < 0; ++v)
        if (v != number && named(v) && (views[v].record[SV_FLAGS] & 1)) master = v;
    }
    if (master >= 0) {
      sk->master_number = master + 1;
      std::memcpy(sk->master_header, views[master].record, 128);
      master_count = builder::get_count(views[master]) - 1;
      // A count of 0 less 1 would wrap to a huge unsigned number.
      if (builder::get_count(views[master]) == 0) master_count = 0;
    }
    uint32_t own_count = builder::get_count(own);
    // Slot 0 is counted once for both views: a master count of 11 and an own count of 6 give 10 +
    // 6 = 16, with the view's own objects in slots 11 to 15.
    uint32_t total = master_count + std::max<uint32_t>(own_count, 1);
    view->index.assign(total + 20, 0);
    view->pictures.assign(view->index.size(), nullptr);
    if (master >= 0) b.copy_records(views[master], 0, true);
    b.copy_records(own, master_count, false);
    // The pairing of a valve with its rate holds only for a valve just
    // before a variable that is attached too.
    for (uint32_t k = 1; k < total; ++k) {
      uint8_t* r = view->index.size() > k ? sketch_object(view, k) : nullptr;
      if (!r || r[2] < SK_VARIABLE) continue;
      const uint8_t* next = sketch_object(view, k + 1);
      bool pair = r[2] == SK_VALVE && next && next[2] == SK_VARIABLE && (next[16] & 0x20);
      bool paired_rate = r[2] == SK_VARIABLE && k > 1 && sketch_object(view, k - 1) &&
                         sketch_object(view, k - 1)[2] == SK_VALVE && (sketch_object(view, k - 1)[16] & 0x20);
      // Going upwards matters: a valve that loses its bit here is seen without it when the next
      // slot is looked at, so the variable behind it loses its bit too.
      if (!pair && !paired_rate) r[16] &= static_cast<uint8_t>(~0x20);
    }
    // Set before the arrows because cause_link_state loops up to sketch_count.
    sk_put16(view->header, SV_COUNT, static_cast<int32_t>(total));
    if (master >= 0) b.copy_arrows(views[master], 0, true);
    b.copy_arrows(own, master_count, false);
  }
  sk->view_index = number;
  if (view->header[SV_FONT + 8] == 0) set_engine_view_defaults(view->header);
  if (sk->master_number > 0 && sk->master_header[SV_FONT + 8] == 0) set_engine_view_defaults(sk->master_header);
  // Copied again because the view's header may have received the defaults since the first copy.
  if (sk->master_number == -1) std::memcpy(sk->master_header, view->header, 128);
  // 5 turns on fitting and leaves the zoom number alone; values outside both ranges keep the
  // sketch's present settings.
  int16_t zoom = sk16(view->header, SV_ZOOM);
  if (zoom == 5) {
    sk->fit = 1;
  } else if (zoom >= 10 && zoom <= 500) {
    sk->fit = 0;
    sk->zoom = zoom;
  }

  // Causes the view does not show come in as shadows below their effect.
  int32_t line_height = sketch_line_height(record, view->header + SV_FONT);
  // Runs after all arrows, when `matched` is final. A shadow that cannot be placed ends the work
  // for its effect only, unless the limit was reached.
  for (auto& [slot, list] : b.causes) {
    for (size_t i = 1; i < list.causes.size() && !b.overflow; ++i) {
      if (list.matched[i]) continue;
      if (!b.add_shadow(slot, list.causes[i], list.flags[i], mode, level_shadows, line_height)) break;
    }
  }
  if (b.overflow) {
    // Give the partial copy back and leave the record drawable before the
    // report unwinds: a record left locked and building never draws again.
    free_sketch_view_store(sk->view);
    sk->view = nullptr;
    sk->view_index = -1;
    sk->building = 0;
    unlock_output(record);
    record->drawable = drawable;
    report_numbered(LEVEL_RECOVER, MSG_TOO_MANY_OBJECTS);
    return 1;
  }

  // Started inside out so that the first box sets all four sides; if they are still reversed at
  // the end there was nothing to measure, and the extent becomes 0.
  sk->extent[0] = sk->extent[1] = 30000;
  sk->extent[2] = sk->extent[3] = -30000;
  uint32_t count = sketch_count(view);
  for (uint32_t k = 1; k < count; ++k) {
    uint8_t* r = sketch_object(view, k);
    if (!r || r[2] < SK_VARIABLE) continue;
    size_sketch_object(record, k);
    // Looked up again after the sizing instead of relying on the earlier pointer.
    r = sketch_object(view, k);
    extend_sketch_extent(sk, sk16(r, 8), sk16(r, 10), sk16(r, 12), sk16(r, 14));
  }
  // A second pass, so that all objects have their sizes before an arrow is laid out between two of
  // them.
  for (uint32_t k = 1; k < count; ++k) {
    uint8_t* r = sketch_object(view, k);
    if (!r || r[2] != SK_ARROW) continue;
    layout_sketch_arrow(sk, r);
    for (int p = 0; p < std::max(1, static_cast<int>(r[13])); ++p)
      extend_sketch_extent(sk, sk16(r, SA_POINTS + 4 * p), sk16(r, SA_POINTS + 4 * p + 2), 0, 0);
  }
  if (sk->extent[0] > sk->extent[2]) sk->extent[0] = sk->extent[1] = sk->extent[2] = sk->extent[3] = 0;
  // A fitted view keeps its origin here, as do the other modes, which rebuild without moving the
  // picture.
  if (mode == 0 && !sk->fit) sk->scroll_x = sk->scroll_y = 0;
  unlock_output(record);
  record->drawable = drawable;
  sk->building = 0;
  return 1;
}
