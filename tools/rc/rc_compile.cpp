// Resources in the table's form: string blocks of 16, menu and dialog
// templates laid out as the layer's loaders read them.
#include <algorithm>
#include <cctype>

#include "tools/rc/rc_source.h"

namespace rc {

namespace {

struct bytes_out {
  std::vector<uint8_t> b;
  void u16(uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
  void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
  void text(const std::u16string& s) {
    for (char16_t c : s) u16(c);
    u16(0);
  }
  void align4() {
    while (b.size() % 4) b.push_back(0);
  }
};

void menu_items(bytes_out& out, const std::vector<menu_item>& items) {
  for (size_t k = 0; k < items.size(); ++k) {
    const menu_item& item = items[k];
    uint16_t flags = item.flags;
    if (k + 1 == items.size()) flags |= 0x80;  // MF_END
    out.u16(flags);
    if (item.popup) {
      out.text(item.text);
      menu_items(out, item.children);
    } else {
      out.u16(item.separator ? 0 : item.id);
      out.text(item.separator ? std::u16string() : item.text);
    }
  }
}

}  // namespace

std::vector<uint8_t> menu_template(const menu_resource& m) {
  bytes_out out;
  out.u16(0);  // version
  out.u16(0);  // header size
  if (m.items.empty()) {
    // An empty menu still needs one ending item: an empty separator.
    out.u16(0x80);
    out.u16(0);
    out.u16(0);
  }
  menu_items(out, m.items);
  return out.b;
}

std::vector<uint8_t> dialog_template(const dialog_resource& d) {
  bytes_out out;
  out.u32(d.style);
  out.u32(d.ex_style);
  out.u16(uint32_t(d.controls.size()));
  out.u16(uint16_t(d.x)), out.u16(uint16_t(d.y)), out.u16(uint16_t(d.cx)), out.u16(uint16_t(d.cy));
  out.u16(0);  // no menu
  out.u16(0);  // the dialog class
  out.text(d.caption);
  if (d.style & 0x40) {
    out.u16(d.points);
    out.text(d.face);
  }
  for (const dialog_control& c : d.controls) {
    out.align4();
    out.u32(c.style);
    out.u32(c.ex_style);
    out.u16(uint16_t(c.x)), out.u16(uint16_t(c.y)), out.u16(uint16_t(c.cx)), out.u16(uint16_t(c.cy));
    out.u16(uint16_t(c.id));
    if (c.class_ordinal) {
      out.u16(0xFFFF);
      out.u16(c.class_ordinal);
    } else {
      out.text(c.class_name);
    }
    if (c.text_ordinal) {
      out.u16(0xFFFF);
      out.u16(c.text_ordinal);
    } else {
      out.text(c.text);
    }
    out.u16(0);  // no creation data
  }
  return out.b;
}

std::vector<compiled_resource> compile(const module_source& source) {
  std::vector<compiled_resource> all;
  // Strings: block n + 1 holds ids 16n .. 16n + 15, each a length and units.
  std::map<uint16_t, std::vector<const std::pair<const uint16_t, std::u16string>*>> blocks;
  for (const auto& entry : source.strings) blocks[uint16_t(entry.first / 16 + 1)].push_back(&entry);
  for (const auto& [block, entries] : blocks) {
    bytes_out out;
    std::u16string slots[16];
    for (const auto* e : entries) slots[e->first % 16] = e->second;
    for (const std::u16string& s : slots) {
      if (s.size() > 0xFFFF) throw compile_error(where(source.string_pos.at(entries[0]->first)) + ": string too long");
      out.u16(uint32_t(s.size()));
      for (char16_t c : s) out.u16(c);
    }
    compiled_resource r;
    r.pos = source.string_pos.at(entries[0]->first);
    r.type.number = RT_STRING;
    r.name.number = block;
    r.bytes = std::move(out.b);
    all.push_back(std::move(r));
  }
  auto add = [&all](const source_pos& pos, uint16_t type, const resource_id& name, std::vector<uint8_t> bytes) {
    compiled_resource r;
    r.pos = pos;
    r.type.number = type;
    r.name = name;
    r.bytes = std::move(bytes);
    all.push_back(std::move(r));
  };
  for (const dialog_resource& d : source.dialogs) add(d.pos, RT_DIALOG, d.id, dialog_template(d));
  for (const menu_resource& m : source.menus) add(m.pos, RT_MENU, m.id, menu_template(m));
  for (const compiled_resource& o : source.others) all.push_back(o);
  std::sort(all.begin(), all.end(), [](const compiled_resource& a, const compiled_resource& b) {
    return a.type == b.type ? a.name < b.name : a.type < b.type;
  });
  return all;
}

std::string write_table_source(const std::vector<compiled_resource>& resources, const std::string& module) {
  std::string out;
  out += "// The resource table of " + module + ", made by the resource compiler: do not edit.\n";
  out += "#include \"platform/resources/module_resources.h\"\n\nnamespace {\n\n";
  auto wide = [](const std::u16string& s) {
    std::string t = "u\"";
    char buf[8];
    for (char16_t c : s) {
      snprintf(buf, sizeof buf, "\\x%04X", unsigned(c));
      t += buf;
    }
    return t + "\"";
  };
  for (size_t k = 0; k < resources.size(); ++k) {
    out += "alignas(4) const unsigned char r" + std::to_string(k) + "[] = {";
    const auto& b = resources[k].bytes;
    for (size_t i = 0; i < b.size(); ++i) {
      if (i % 20 == 0) out += "\n   ";
      out.append(" ").append(std::to_string(b[i])).append(",");
    }
    if (b.empty()) out += "0";
    out += "};\n";
  }
  out += "\nconst plat_compiled_resource entries[] = {\n";
  for (size_t k = 0; k < resources.size(); ++k) {
    const compiled_resource& r = resources[k];
    out += "    {" + std::to_string(r.type.number) + ", " + (r.type.name.empty() ? "nullptr" : wide(r.type.name)) + ", " +
           std::to_string(r.name.number) + ", " + (r.name.name.empty() ? "nullptr" : wide(r.name.name)) + ", r" +
           std::to_string(k) + ", " + std::to_string(r.bytes.size()) + "},\n";
  }
  if (resources.empty()) out += "    {0, nullptr, 0, nullptr, nullptr, 0},\n";
  out += "};\n\nconst plat_compiled_table table{entries, " + std::to_string(resources.size()) + ", \"" + module +
         "\"};\nconst plat_compiled_table_registration registration(&table);\n\n}  // namespace\n";
  // A name a static library's code can refer to, so that the table is
  // linked in wherever that code is.
  std::string anchor = "delvo_resources_";
  for (char c : module) anchor += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  out += "\nextern const void* const " + anchor + ";\nconst void* const " + anchor + " = &table;\n";
  return out;
}

}  // namespace rc
