// Reading DLGTEMPLATE and DLGTEMPLATEEX bytes. Every read is checked against
// the template's length first, so a bad count or a text without its end
// fails here, before a single window exists.
#include <cstring>

#include "platform/dialogs/dialog_manager.h"

namespace {

// A cursor over bytes it does not own, which must outlive it. pos_ never passes size_, so size_ -
// pos_ cannot wrap, and each check compares a length with what is left instead of adding to pos_.
// A read of fixed size that fails leaves pos_ where it was.
class reader {
 public:
  reader(const uint8_t* base, size_t size) : base_(base), size_(size) {}

  bool word(WORD* out) { return raw(out, 2); }
  bool dword(DWORD* out) { return raw(out, 4); }
  bool sword(short* out) { return raw(out, 2); }
  bool byte(BYTE* out) { return raw(out, 1); }

  // A UTF-16 text up to its 0 (which must lie inside the template).
  bool text(std::u16string* out) {
    out->clear();
    for (;;) {
      WORD c;
      if (!word(&c)) return false;
      if (c == 0) return true;
      out->push_back(char16_t(c));
    }
  }
  // 0x0000 (nothing), 0xFFFF then an ordinal, or a text.
  bool name(plat_template_name* out) {
    *out = plat_template_name{};
    WORD first;
    if (!peek_word(&first)) return false;
    if (first == 0xFFFF) {
      // Steps over the 0xFFFF marker; the word after it is the ordinal.
      pos_ += 2;
      out->is_ordinal = true;
      return word(&out->ordinal);
    }
    // The first word was only peeked at, so it is read again here as the first character. If it is
    // 0 the text is empty, which covers the "nothing" case.
    return text(&out->text);
  }
  bool bytes(size_t n, std::vector<uint8_t>* out) {
    if (n > size_ - pos_) return false;
    // Appends instead of replacing, so the count word that read_item puts in front is kept.
    out->insert(out->end(), base_ + pos_, base_ + pos_ + n);
    pos_ += n;
    return true;
  }
  // Items start on 4-byte boundaries from the template's start.
  bool align4() {
    // Rounds up: 37 becomes 40, and 40 stays 40. The offset is rounded, not the address, so the
    // buffer itself may lie anywhere in memory.
    size_t next = (pos_ + 3) & ~size_t(3);
    if (next > size_) return false;
    pos_ = next;
    return true;
  }
  bool align2() {
    size_t next = (pos_ + 1) & ~size_t(1);
    if (next > size_) return false;
    pos_ = next;
    return true;
  }
  size_t pos() const { return pos_; }

 private:
  bool peek_word(WORD* out) {
    if (size_ - pos_ < 2) return false;
    std::memcpy(out, base_ + pos_, 2);
    return true;
  }
  bool raw(void* out, size_t n) {
    if (n > size_ - pos_) return false;
    // Copied bytewise because a field may lie at an address that its type could not be read from
    // directly.
    std::memcpy(out, base_ + pos_, n);
    pos_ += n;
    return true;
  }
  const uint8_t* base_;
  size_t size_;
  size_t pos_ = 0;
};

bool fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

// Reads one item in stored order: header, class, text, creation data. The reader is left just
// after it, and the next call does the aligning. `index` counts from 0, while messages count from
// 1.
bool read_item(reader& r, bool extended, plat_dialog_item* item, size_t index, std::string* error) {
  const std::string where = "item " + std::to_string(index + 1) + ": ";
  if (!r.align4()) return fail(error, where + "starts past the end of the template");
  bool ok;
  if (extended) {
    // The extended header begins with the help id, puts the extended style before the style, and
    // has a 32-bit id.
    ok = r.dword(&item->help_id) && r.dword(&item->ex_style) && r.dword(&item->style) && r.sword(&item->x) &&
         r.sword(&item->y) && r.sword(&item->cx) && r.sword(&item->cy) && r.dword(&item->id);
  } else {
    // The classic header has the style first, no help id, and an id of 16 bits, which is widened
    // without a sign: 0xFFFF becomes 65535, not -1.
    WORD id = 0;
    ok = r.dword(&item->style) && r.dword(&item->ex_style) && r.sword(&item->x) && r.sword(&item->y) &&
         r.sword(&item->cx) && r.sword(&item->cy) && r.word(&id);
    item->id = id;
  }
  if (!ok) return fail(error, where + "header cut short (bad item count?)");
  if (!r.name(&item->window_class)) return fail(error, where + "class cut short");
  if (item->window_class.empty()) return fail(error, where + "no class");
  // Rejecting unknown ordinals here means that class_name() finds a name for every ordinal that
  // parsed.
  if (item->window_class.is_ordinal &&
      (item->window_class.ordinal < DLG_CLASS_BUTTON || item->window_class.ordinal > DLG_CLASS_COMBOBOX))
    return fail(error, where + "unknown class ordinal " + std::to_string(item->window_class.ordinal));
  if (!r.name(&item->text)) return fail(error, where + "text cut short");
  WORD extra = 0;
  if (!r.word(&extra)) return fail(error, where + "creation data count missing");
  if (extra) {
    const uint8_t* count = reinterpret_cast<const uint8_t*>(&extra);
    // The count word stays in front of the data and does not count itself: a count of 2 with bytes
    // 7 and 8 is stored as 2, 0, 7, 8. With a count of 0 the vector stays empty.
    item->creation_data.assign(count, count + 2);
    if (!r.bytes(extra, &item->creation_data)) return fail(error, where + "creation data cut short");
  }
  return true;
}

// Indexed by ordinal minus DLG_CLASS_BUTTON, so the order must follow the DLG_CLASS_* values.
const char16_t* const standard_classes[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar", u"ComboBox"};

}  // namespace

std::u16string plat_dialog_item::class_name() const {
  if (!window_class.is_ordinal) return window_class.text;
  const WORD o = window_class.ordinal;
  if (o >= DLG_CLASS_BUTTON && o <= DLG_CLASS_COMBOBOX) return standard_classes[o - DLG_CLASS_BUTTON];
  return {};
}

// Fills *out step by step, so after a failure it may hold the part read so far; only a true result
// makes it usable. `error` may be null.
bool plat_dialog_parse(const void* bytes, size_t size, plat_dialog_template* out, std::string* error) {
  if (!bytes || !out) return fail(error, "no template");
  *out = plat_dialog_template{};
  reader r(static_cast<const uint8_t*>(bytes), size);
  WORD version = 0, signature = 0;
  {
    // Looks ahead on a copy, so r still stands at the start: in a classic template these same four
    // bytes are the style.
    reader probe = r;
    if (!probe.word(&version) || !probe.word(&signature)) return fail(error, "template header cut short");
  }
  WORD count = 0;
  bool ok;
  // Version 1 followed by 0xFFFF marks the extended layout. Anything else is read as a classic
  // header.
  if (version == 1 && signature == 0xFFFF) {
    out->extended = true;
    ok = r.word(&version) && r.word(&signature) && r.dword(&out->help_id) && r.dword(&out->ex_style) &&
         r.dword(&out->style) && r.word(&count) && r.sword(&out->x) && r.sword(&out->y) && r.sword(&out->cx) &&
         r.sword(&out->cy);
  } else {
    ok = r.dword(&out->style) && r.dword(&out->ex_style) && r.word(&count) && r.sword(&out->x) && r.sword(&out->y) &&
         r.sword(&out->cx) && r.sword(&out->cy);
  }
  if (!ok) return fail(error, "template header cut short");
  if (!r.name(&out->menu)) return fail(error, "menu name cut short");
  if (!r.name(&out->window_class)) return fail(error, "class name cut short");
  if (!r.name(&out->caption)) return fail(error, "caption cut short");
  if (out->caption.is_ordinal) return fail(error, "caption given as an ordinal");
  // The font fields are present only with this style bit. Reading them without it would take the
  // first item's bytes for a font.
  if (out->style & DS_SETFONT) {
    out->has_font = true;
    if (!r.word(&out->point_size)) return fail(error, "font size cut short");
    if (out->extended && !(r.word(&out->weight) && r.byte(&out->italic) && r.byte(&out->charset)))
      return fail(error, "font attributes cut short");
    if (!r.text(&out->face)) return fail(error, "font face cut short");
  }
  // The count is a 16-bit word, so even a bad one asks for no more than 65535 entries before the
  // first failing read stops the loop.
  out->items.resize(count);
  for (size_t i = 0; i < count; ++i)
    if (!read_item(r, out->extended, &out->items[i], i, error)) return false;
  return true;
}
