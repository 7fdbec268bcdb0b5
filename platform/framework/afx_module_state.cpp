// Module states, one per module for the whole run (module handles are never
// reused for another library), and the thread's current one.
#include "platform/framework/afx_module_state.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

std::mutex states_lock;
// Null means that no guard has chosen a state, and the program's is used.
thread_local AFX_MODULE_STATE* current_state = nullptr;

}  // namespace

AFX_MODULE_STATE* AfxGetModuleStateOf(HMODULE module) {
  if (!module) module = plat_program_module();
  // The map is never deleted, so state pointers stay valid even while static destructors run.
  static auto* states = new std::map<HMODULE, std::unique_ptr<AFX_MODULE_STATE>>;
  std::lock_guard<std::mutex> lock(states_lock);
  auto& state = (*states)[module];
  if (!state) {
    state = std::make_unique<AFX_MODULE_STATE>();
    state->m_hCurrentInstanceHandle = module;
    state->m_hCurrentResourceHandle = module;
  }
  return state.get();
}

AFX_MODULE_STATE* AfxGetModuleStateOfAddress(const void* address) {
  HMODULE module = plat_module_of_address(address);
  // The test is needed because AfxGetModuleStateOf takes a null module to mean the program.
  return module ? AfxGetModuleStateOf(module) : nullptr;
}

AFX_MODULE_STATE* AfxGetModuleState() {
  return current_state ? current_state : AfxGetModuleStateOf(plat_program_module());
}

// A null `state` changes nothing. Guards must end in reverse order on the thread that made them,
// since each puts back the pointer it found.
AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* state) : m_pPrevModuleState(current_state) {
  if (state) current_state = state;
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE() { current_state = m_pPrevModuleState; }

HINSTANCE AfxGetResourceHandle() { return AfxGetModuleState()->m_hCurrentResourceHandle; }
// Changes the module's shared state, so other threads working with that module see the new handle
// too.
void AfxSetResourceHandle(HINSTANCE module) { AfxGetModuleState()->m_hCurrentResourceHandle = module; }
HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
