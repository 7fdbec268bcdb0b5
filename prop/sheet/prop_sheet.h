#pragma once
// The editor's one modeless property sheet. It holds every page as a
// member and, for each selection Delvo hands it, rebuilds its tab set for
// the object's type and reloads the visible page from the object's record.
// There is no OK, Cancel or Apply: pages write every change at once.
#include <vector>

#include "common/control_records.h"
#include "common/screen_settings.h"
#include "platform/framework/afx_propsheet.h"
#include "prop/graphs/graph_pages.h"
#include "prop/pages/common/prop_appearance.h"
#include "prop/pages/common/prop_ex_style.h"
#include "prop/pages/common/prop_general.h"
#include "prop/pages/common/prop_none.h"
#include "prop/pages/commands/prop_command_btn.h"
#include "prop/pages/commands/prop_command_btn_look.h"
#include "prop/pages/controls/prop_check_btn.h"
#include "prop/pages/controls/prop_edit_box.h"
#include "prop/pages/controls/prop_list_items.h"
#include "prop/pages/controls/prop_model.h"
#include "prop/pages/controls/prop_plugin_pages.h"
#include "prop/pages/controls/prop_radio_btn.h"
#include "prop/pages/controls/prop_slider.h"
#include "prop/pages/controls/prop_static_frame.h"
#include "prop/pages/controls/prop_static_text.h"
#include "prop/pages/controls/prop_tab_control.h"
#include "prop/pages/controls/prop_wb_graph.h"
#include "prop/pages/screen/prop_linked_controls.h"
#include "prop/pages/screen/prop_screen_look.h"
#include "prop/pages/screen/prop_screen_menu.h"
#include "prop/pages/screen/prop_screen_settings.h"
#include "prop/sheet/prop_tab_ctrl.h"

class CBasePage;

class CPropSheet : public CPropertySheet {
 public:
  explicit CPropSheet(CWnd* parent);
  ~CPropSheet() override;

  void SetRuntimeMode(int runtime) { m_bRuntimeMode = runtime; }
  BOOL Create(CWnd* owner);
  void SetControlProps(PROP_CONTROL* props);
  void SetScreenProps(PROP_SCREEN* props);
  // A new selection: the pages of its type, the active one reloaded.
  void SetObject(CWnd* object, UINT* type);
  // The application is going: the sheet no longer tells it anything.
  void DetachFromApp() { m_bDetached = true; }

  CPropTabCtrl& TabStrip() { return m_tabs; }
  CPropNone& NonePage() { return m_none; }
  CPropGeneral& GeneralPage() { return m_general; }

  // The object shown (read by the pages through the page services).
  int m_nObjectType = 0;
  PROP_CONTROL* m_pControlProps = nullptr;
  PROP_SCREEN* m_pScreenProps = nullptr;
  CWnd* m_pControlWnd = nullptr;
  CWnd* m_pScreenWnd = nullptr;
  int m_bRuntimeMode = 0;
  BYTE m_bHideOnDeactivate = 1;

  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void PostNcDestroy() override;

 private:
  void BuildPageSet(int previous);
  void PrepareCommonPages(int previous);
  bool HasCommonPages(int type) const;
  // The type's own pages in tab order (after the common ones).
  std::vector<CBasePage*> OwnPages(int type);
  // 1 when the type's Appearance tab (index 2) is greyed.
  static bool AppearanceDisabled(int type);
  void OnActivate(UINT state, HWND other);
  void OnClose();

  CPropTabCtrl m_tabs;
  bool m_bDetached = false;

  CPropNone m_none;
  CPropGeneral m_general;
  CPropAppearance m_appearance;
  CPropExStyle m_exStyle;
  CPropCheckBtn m_checkBtn;
  CPropRadioBtn m_radioBtn;
  CPropModel m_model;
  CPropCommandBtn m_commands;      // mode 0: the command button's list
  CPropCommandBtn m_activation;    // mode 1
  CPropCommandBtn m_deactivation;  // mode 2
  CPropCommandBtnAdv m_buttonAdvanced;
  CPropCommandBtnBitmaps m_buttonBitmaps;
  CPropSlider m_slider;
  CPropSliderValue m_sliderValue;
  CPropStaticText m_staticText;
  CPropControlLink m_sliderLinks;
  CPropScreenTemplate m_screenTemplate;
  CPropScreenAdvanced m_screenAdvanced;
  CPropScreenFill m_screenFill;
  CPropScreenBmp m_screenImage;
  CPropScreenMenu m_screenMenu;
  CPropScreenLinkedCtrls m_screenLinks;
  CPropDropList m_dropList;
  CPropDropList2 m_dropListAdvanced;
  CPropListBox m_listBox;
  CPropEditBox m_editBox;
  CPropEditBoxAdv m_editBoxAdvanced;
  CPropStaticFrame m_staticFrame;
  CPropTabControl m_tabControl;
  CPropTabAdvanced m_tabAdvanced;
  CPropTabAdvanced02 m_tabDisabled;
  CPropAnim m_animation;
  CPropCustom m_custom;
  CPropVideo m_media;
  CPropWBGraph m_toolView;
  CGraphPageSet m_graphPages;  // graphs, chart graphs and tables
};
