// The layouts the strict responder has judged: per top-level dialog, the
// pages seen shown at a judgement and the faults already reported, so that
// each page is judged when it first shows (as the dialog is set up, or on a
// change of tab) and each fault fails once.
#include <algorithm>
#include <utility>

#include "platform/dialogs/dialog_lint.h"
#include "platform/responder/responder_internal.h"
#include "platform/text/unicode.h"

namespace {

struct judged {
  HWND root = nullptr;
  std::vector<HWND> pages;
  std::vector<std::string> faults;
};

thread_local std::vector<judged> layouts;

bool is_dialog_class(HWND w) {
  char16_t name[16] = {};
  GetClassNameW(w, name, 15);
  return std::u16string_view(name) == u"#32770";
}

// The pages shown in `parent` (dialogs inside it: a sheet's, a tab
// strip's), at any depth.
void shown_pages(HWND parent, std::vector<HWND>& out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    if (is_dialog_class(c)) out.push_back(c);
    shown_pages(c, out);
  }
}

judged& judged_of(HWND root) {
  for (judged& j : layouts)
    if (j.root == root) return j;
  layouts.push_back(judged{root, {}, {}});
  return layouts.back();
}

std::string caption_of(HWND w) {
  const int n = GetWindowTextLengthW(w);
  std::u16string text(size_t(std::max(n, 0)) + 1, u'\0');
  text.resize(size_t(std::max(GetWindowTextW(w, text.data(), n + 1), 0)));
  return plat_utf16_to_utf8(text);
}

}  // namespace

void plat_responder_judge_layout(HWND root, const std::string& name, const std::vector<std::string>& lint) {
  judged& j = judged_of(root);
  shown_pages(root, j.pages);
  // The name says which dialog, so the fault's own leading `dialog
  // "Caption": ` goes.
  const std::string own = "dialog \"" + caption_of(root) + "\": ";
  for (const std::string& fault : lint) {
    if (std::find(j.faults.begin(), j.faults.end(), fault) != j.faults.end()) continue;
    j.faults.push_back(fault);
    plat_responder_record_failure(name, "laid out wrong: " + (fault.starts_with(own) ? fault.substr(own.size()) : fault));
  }
}

void plat_responder_judge_new_pages(HWND root, const std::string& name) {
  std::vector<HWND> now;
  shown_pages(root, now);
  const judged& j = judged_of(root);
  const bool fresh = std::any_of(now.begin(), now.end(), [&](HWND page) {
    return std::find(j.pages.begin(), j.pages.end(), page) == j.pages.end();
  });
  if (fresh) plat_responder_judge_layout(root, name, plat_dialog_lint(root));
}

void plat_responder_forget_layout(HWND root) {
  std::erase_if(layouts, [&](const judged& j) { return j.root == root; });
}

void plat_responder_forget_layouts() { layouts.clear(); }
