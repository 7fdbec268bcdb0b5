/*
 * Keeps a history of five values for each watched name. AddVariable starts an entry filled with
 * NA, Record shifts in one reading whenever "time" has grown, and GetValueAt picks a value by age.
 */
#include "ui/core/value_manager.h"

#include "engine/foundation/na_value.h"
#include "platform/text/casefold.h"

CValueManager::CValueManager() = default;

CValueManager::~CValueManager() { RemoveAll(); }

void CValueManager::RemoveAll() { m_variables.clear(); }

const CValueManager::COldValues* CValueManager::Find(const std::u16string& name) const {
  for (const auto& v : m_variables)
    if (plat_equal_nocase(v->name, name)) return v.get();
  return nullptr;
}

void CValueManager::AddVariable(const std::u16string& name) {
  if (Find(name)) return;
  auto v = std::make_unique<COldValues>();
  v->name = name;
  v->values.fill(na_value());
  m_variables.push_back(std::move(v));
}

float CValueManager::GetValueAt(int index, const std::u16string& name) const {
  const COldValues* v = Find(name);
  if (!v || index < 0 || index > 4) return na_value();
  return v->values[size_t(index)];
}

void CValueManager::Record(const value_reader& read) {
  if (!read) return;
  const float t = read(u"time");
  if (m_lastTime < t) {
    for (const auto& v : m_variables) {
      // Shifts from the oldest slot down, so no value is overwritten before it has moved:
      // 5,4,3,2,1 becomes x,5,4,3,2, where x is the new reading.
      for (size_t i = 4; i > 0; --i) v->values[i] = v->values[i - 1];
      v->values[0] = read(v->name);
    }
  }
  m_lastTime = t;
}
