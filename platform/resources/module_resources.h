#pragma once
// The compiled resource tables: the resource compiler (tools/rc) writes one
// C++ file per module whose registration object attaches the module's table
// when the module loads and detaches it when it unloads. The module is the
// library (or program) that holds the table, so every library reads its own
// resources through its own handle.
#include <cstddef>
#include <cstdint>

struct plat_compiled_resource {
  uint16_t type_number;       // RT_* when the type is a number
  const char16_t* type_name;  // else its name ("AVI")
  uint16_t number;            // the resource's number
  const char16_t* name;       // or its name
  const unsigned char* bytes;
  uint32_t size;
};

struct plat_compiled_table {
  const plat_compiled_resource* entries;
  size_t count;
  const char* module;  // the module's name, for messages
};

// `anchor` is any address inside the module that holds the table.
void plat_resource_attach_table(const plat_compiled_table* table, const void* anchor);
void plat_resource_detach_table(const plat_compiled_table* table);

class plat_compiled_table_registration {
 public:
  explicit plat_compiled_table_registration(const plat_compiled_table* table) : table_(table) {
    plat_resource_attach_table(table, table);
  }
  ~plat_compiled_table_registration() { plat_resource_detach_table(table_); }
  plat_compiled_table_registration(const plat_compiled_table_registration&) = delete;
  plat_compiled_table_registration& operator=(const plat_compiled_table_registration&) = delete;

 private:
  const plat_compiled_table* table_;
};
