// Dialog templates: the compact records of the language file rebuilt as the
// dialog manager's template, with the captions and item texts taken from the
// messages and written in UTF-16.
#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/lang_state.h"
#include "platform/dialogs/dialog_template_writer.h"
#include "platform/text/unicode.h"

namespace {

constexpr uint32_t DIALOG_HEAD_BYTES = 16;
constexpr uint32_t DIALOG_ITEM_BYTES = 20;

// Window class names by the class code of an item; 0 is no class name.
const char* const ITEM_CLASSES[] = {
    "",  "Button", "Edit", "Static", "Listbox", "Combobox", "Scrollbar", "trevik_sketchshape", "trevik_scaler",
    "trevik_lookup", "Trevik_longlist", "trevik_ctext", "Trevik_colorbutton", "trevik_font",
    "trevik_choice_toolset", "trevik_active_toolset", "Bitmap", "trevik_divider", "Unknown"};
constexpr uint32_t ITEM_CLASS_COUNT = sizeof ITEM_CLASSES / sizeof ITEM_CLASSES[0];

std::vector<uint8_t> build_template(const uint8_t* p, uint32_t length) {
  if (length < DIALOG_HEAD_BYTES) return {};
  uint32_t count = lang_get_u16(p + 14);
  if (DIALOG_HEAD_BYTES + DIALOG_ITEM_BYTES * count > length) return {};
  for (uint32_t i = 0; i < count; ++i)
    if (p[DIALOG_HEAD_BYTES + DIALOG_ITEM_BYTES * i + 18] >= ITEM_CLASS_COUNT) return {};

  auto wide = [](const char* utf8) { return plat_utf8_to_utf16(utf8); };
  plat_dialog_template_writer w(lang_get_u32(p), short(lang_get_u16(p + 4)), short(lang_get_u16(p + 6)),
                                short(lang_get_u16(p + 8)), short(lang_get_u16(p + 10)),
                                wide(message_text(lang_get_u16(p + 12))), 0, {});
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* item = p + DIALOG_HEAD_BYTES + DIALOG_ITEM_BYTES * i;
    w.item(wide(ITEM_CLASSES[item[18]]), lang_get_u32(item), short(lang_get_u16(item + 8)),
           short(lang_get_u16(item + 10)), short(lang_get_u16(item + 12)), short(lang_get_u16(item + 14)),
           int(lang_get_u16(item + 4)), wide(message_text(lang_get_u16(item + 16))));
  }
  return w.take();
}

}  // namespace

std::vector<uint8_t> lang_dialog_template(void* record, int index) {
  if (!record) record = lang_resource_load(index, LANG_RES_DIALOG);
  if (!record) return {};
  std::vector<uint8_t> result;
  // A record handed in by a caller is checked like one read here, and its
  // length against the block that holds it.
  uint32_t block = mem_block_size(record);
  lang_resource_head head{};
  if (block >= sizeof head) std::memcpy(&head, record, sizeof head);
  if (head.kind == LANG_RES_DIALOG && head.check == LANG_CHECK && head.length <= block - sizeof head)
    result = build_template(static_cast<const uint8_t*>(record) + sizeof head, head.length);
  mem_free(record);
  return result;
}
