#pragma once
// CValueManager: the five most recent values of every variable a control
// watches, one taken each time model time moves forward during a run. One
// for the whole library; the simulation control calls Record after every
// step.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CValueManager {
 public:
  // Reads a value by name (with its references resolved); the engine's
  // missing value NA when there is none.
  using value_reader = std::function<float(const std::u16string& name)>;

  struct COldValues {
    std::u16string name;
    std::array<float, 5> values;  // [0] newest .. [4] oldest
  };

  CValueManager();
  virtual ~CValueManager();
  CValueManager(const CValueManager&) = delete;
  CValueManager& operator=(const CValueManager&) = delete;

  // Forgets every watched variable (a project was opened); the last time
  // stays.
  void RemoveAll();
  // Watches `name` (case ignored) unless it is watched already.
  void AddVariable(const std::u16string& name);
  // The value of that age (0 newest to 4 oldest); NA outside 0-4 or for a
  // name not watched.
  float GetValueAt(int index, const std::u16string& name) const;
  // After a step: when "time" moved forward, every watched variable's
  // current value is pushed in front. The time is kept either way, so a new
  // run that starts earlier begins recording from its next step.
  void Record(const value_reader& read);
  float GetLastTime() const { return m_lastTime; }

 private:
  const COldValues* Find(const std::u16string& name) const;
  float m_lastTime = -1.0f;
  std::vector<std::unique_ptr<COldValues>> m_variables;
};
