// The model view and the engine tool view: their records at every version
// pair, what they ask of the engine (sketch views, tool commands, the
// workbench variable around a tool), and the View and engine-tool commands
// of buttons as tables of cases.
#include "ui/controls/model_view/model_view.h"
#include "ui/controls/tests/record_builder.h"
#include "ui/controls/tool_view/tool_view.h"

namespace {

// Each test starts with one CModel on a screen and three view names in services, so view numbers
// run from 1 to 3. The tests set m_view directly or send commands, then compare the requests
// recorded in services with the expected text, such as "view 2 scroll 1 zoom 75".
class model_view : public controls_test {
 protected:
  test_screen screen;
  CModel* view = nullptr;
  void SetUp() override {
    controls_test::SetUp();
    // The place in this list is the view number, counted from 1: the search by name expects Births
    // as 3, and a step forward from 3 must stop. Another order or length breaks those tests.
    services.views = {u"Overview", u"Population", u"Births"};
    view = new CModel;
    view->PlaceAt(CPoint(10, 10));
    screen.doc()->AddControl(view);
    screen.view->CreateScreenControls(FALSE);
    services.engine_requests.clear();
  }
};

// The same setting for one CWBGraph. Births is the workbench variable before a test acts, so it is
// the name to expect whenever a tool puts the previous variable back.
class tool_view : public controls_test {
 protected:
  test_screen screen;
  CWBGraph* tool = nullptr;
  void SetUp() override {
    controls_test::SetUp();
    services.workbench = u"Births";
    tool = new CWBGraph;
    tool->PlaceAt(CPoint(10, 10));
    screen.doc()->AddControl(tool);
    screen.view->CreateScreenControls(FALSE);
    // Sent() reads calls, so anything the set-up caused must be dropped here. The test of a new
    // tool view does not clear calls itself and relies on this.
    services.calls.clear();
    services.engine_requests.clear();
  }
  // The engine requests and SETWBITEM commands, in order.
  std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    // calls can hold other kinds of call too. Keeping code 7 and code 109 with sub 11, in the
    // order they came, lets the tests compare whole lists and so check the order as well.
    for (const auto& c : services.calls)
      if ((c.code == 109 && c.sub == 11) || c.code == 7) sent.push_back(c.text);
    return sent;
  }
};

TEST_F(model_view, records_load_at_each_version_pair_and_a_copy_keeps_view_zoom_and_scroll_bars) {
  CModel original;
  original.nControlID = 690;
  // A fresh view asks for view 1, scroll 1 and zoom 75 in the tests below, so 3, 140 and 0 reveal
  // a field that is lost and falls back to its default.
  original.m_view.nView = 3;
  original.m_view.nZoom = 140;
  original.m_view.bShowScrollbars = 0;
  std::vector<BYTE> bytes = Store(&original);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* m = dynamic_cast<CModel*>(loaded.get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Store(m), bytes);
  // pTypeData has to lead to the loaded object's own m_view; a pointer into another object would
  // dangle once that object is gone.
  EXPECT_EQ(m->m_prop.pTypeData, &m->m_view);
  EXPECT_EQ(m->GetControlText(), CString(u"VIEW: no. 3"));
  CModel copy;
  original.CopyProperties(&copy, FALSE, 0, 0);
  EXPECT_EQ(copy.m_view.nView, 3);
  EXPECT_EQ(copy.m_view.nZoom, 140);
  EXPECT_EQ(copy.m_view.bShowScrollbars, 0);
  // A model view is not part of the XML description.
  EXPECT_EQ(Xml(original), "");

  // Both builds hold the same three values, read as scroll bars 0, view 2 and zoom 120; the record
  // for 332 has a reserved block after them.
  for (int build : {331, 332}) {
    old_record r(51, build);
    r.Base("CModel");
    r.ar << 0 << 2 << 120;
    if (r.at(332)) r.Reserved();
    auto v = LoadEndingRecord<CModel>(r);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->m_view.nView, 2);
    EXPECT_EQ(v->m_view.nZoom, 120);
    EXPECT_EQ(v->m_view.bShowScrollbars, 0);
  }
  old_record legacy(9, 0);
  legacy.Base("CModel");
  // The old layout is one flat run of values: 17 comes back as the help text "17", 691 as the
  // identifier, and 2 and 60, after four more numbers, as view and zoom.
  legacy.ar << 17 << 691 << 5 << 6 << 200 << 150 << 2 << 60 << 1;
  std::unique_ptr<CControl> old = LoadControl(legacy.Bytes());
  auto* v = dynamic_cast<CModel*>(old.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_prop.strHelpString, CString(u"17"));
  EXPECT_EQ(v->nControlID, 691);
  EXPECT_EQ(v->m_view.nView, 2);
  EXPECT_EQ(v->m_view.nZoom, 60);

  auto* damaged = new CModel;
  damaged->m_view.nView = 2;
  EXPECT_TRUE(EveryTruncationFails(ListBytes(damaged)));
}

// A zoom step is 20 and the range ends at 20 and 300. Arriving at an end already counts as
// clamped: 280 becomes 300 with a message but no request, while 260 to 280 sends one. Views
// differ: 2 to 3 still sends a request, and only the step beyond 3 gives the message.
TEST_F(model_view, steps_clamp_at_the_ends_with_a_message_and_no_request) {
  struct row {
    int view, zoom;
    int action;  // 1 next, 2 previous, 4 zoom in, 5 zoom out
    int want_view, want_zoom;
    const char* request;  // empty: none
    const char* message;
  } rows[] = {
      {3, 75, 1, 3, 75, "", "Showing last view."},
      {1, 75, 2, 1, 75, "", "Showing first view."},
      {2, 75, 1, 3, 75, "view 3 scroll 1 zoom 75", ""},
      {1, 280, 4, 1, 300, "", "Showing maximum zoom."},
      {1, 260, 4, 1, 280, "view 1 scroll 1 zoom 280", ""},
      {1, 40, 5, 1, 20, "", "Showing minimum zoom."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.view << " " << r.zoom << " action " << r.action);
    view->m_view.nView = r.view;
    view->m_view.nZoom = r.zoom;
    services.engine_requests.clear();
    services.boxes.clear();
    CString id;
    id.Format(u"%d", view->nControlID);
    EXPECT_EQ(CModel::ExecuteViewCommand(COMMAND{r.action, id, 9}, screen.doc()), 1);
    EXPECT_EQ(view->m_view.nView, r.want_view);
    EXPECT_EQ(view->m_view.nZoom, r.want_zoom);
    // An empty request in the row must become an empty list, not a list with one empty text, since
    // the two are not equal.
    EXPECT_EQ(services.engine_requests,
              *r.request ? std::vector<std::string>{r.request} : std::vector<std::string>{});
    EXPECT_EQ(services.boxes, *r.message ? std::vector<std::string>{r.message} : std::vector<std::string>{});
  }
}

TEST_F(model_view, view_commands_reach_the_engine_as_the_action_says) {
  const int id = view->nControlID;
  // The identifier comes last in the command text, after any argument: with identifier 7, "2,"
  // becomes "2,7" and an empty prefix gives just "7".
  auto text = [&](const char* before) { return CString(before) + CString(std::to_string(id).c_str()); };
  // A missing or too low view number still returns 1 but sends nothing and keeps view 1, while the
  // unknown action 13 returns -1. Actions 6 to 12 become tool requests and leave the view number
  // alone.
  struct row {
    int action;
    const char* text;  // the identifier follows
    int result;
    std::vector<std::string> requests;
    int view_after;
  } rows[] = {
      {0, "", 1, {"view 1 scroll 1 zoom 75"}, 1},
      {3, "2,", 1, {"view 2 scroll 1 zoom 75"}, 2},
      {3, "", 1, {}, 1},     // no view number: nothing changes
      {3, "0,", 1, {}, 1},   // below 1: nothing changes
      {6, "", 1, {"tool SKETCH>SHOWBEHAVIOR|SK|1 arg 0"}, 1},
      {7, "", 1, {"tool SKETCH>SHOWBEHAVIOR|SK|0 arg 0"}, 1},
      {8, "", 1, {"tool SKETCH>SHOWHIDDEN|SK|+ arg 0"}, 1},
      {9, "", 1, {"tool SKETCH>SHOWHIDDEN|SK|- arg 0"}, 1},
      {10, "", 1, {"tool SKETCH>FLEXITUNEVISIBLE|SK|1 arg 0"}, 1},
      {11, "", 1, {"tool SKETCH>FLEXITUNEVISIBLE|SK|0 arg 0"}, 1},
      {12, "", 1, {"tool SKETCH>RUNVISIBLE|SK|O arg 0"}, 1},
      {13, "", -1, {}, 1},
  };
  for (const row& r : rows) {
    view->m_view.nView = 1;
    services.engine_requests.clear();
    EXPECT_EQ(CModel::ExecuteViewCommand(COMMAND{r.action, text(r.text), 9}, screen.doc()), r.result) << r.action;
    EXPECT_EQ(services.engine_requests, r.requests) << r.action;
    EXPECT_EQ(view->m_view.nView, r.view_after) << r.action;
  }
  // No model view with that identifier: the message, 0, nothing sent.
  services.engine_requests.clear();
  EXPECT_EQ(CModel::ExecuteViewCommand(COMMAND{0, u"999", 9}, screen.doc()), 0);
  EXPECT_EQ(services.boxes.back(), "Error : The control is not linked to a valid model view!");
  EXPECT_TRUE(services.engine_requests.empty());
  // Through a button's command list, on the screen that runs it.
  auto* button = new CCommandBtn;
  screen.doc()->AddControl(button);
  EXPECT_EQ(CCommandBtn::DoCommand(COMMAND{3, text("3,"), 9}, button), 1);
  EXPECT_EQ(view->m_view.nView, 3);
}

TEST_F(model_view, select_by_name_finds_the_engines_view_without_case) {
  struct row {
    const char16_t* name;
    int result, view;
  } rows[] = {{u"births", 1, 3}, {u"Overview", 1, 1}, {u"Nowhere", 0, 1}};
  for (const row& r : rows) {
    view->m_view.nView = 1;
    CString verb = u"SelectModelViewByName", value = r.name;
    // SetControlProperty takes the verb through pData and its argument through pName, both as
    // addresses, so the two strings must outlive the call.
    GENERALCONTAINER c;
    c.pData = &verb;
    c.pName = &value;
    EXPECT_EQ(view->SetControlProperty(&c), r.result) << value.ToUtf8();
    EXPECT_EQ(view->m_view.nView, r.view) << value.ToUtf8();
  }
  EXPECT_EQ(view->SelectView(-1), 0);
}

TEST_F(model_view, sizing_the_window_shows_the_view_again) {
  view->MoveControl(CRect(10, 10, 300, 260), FALSE);
  ASSERT_FALSE(services.engine_requests.empty());
  EXPECT_EQ(services.engine_requests.back(), "view 1 scroll 1 zoom 75");
}

TEST_F(tool_view, records_load_at_each_version_pair) {
  CWBGraph original;
  original.m_tool.bUseWorkbenchVariable = 0;
  original.m_tool.strCategory = u"CUSTOM>";
  original.m_tool.strTool = u"Overview graph";
  original.m_tool.strVariable = u"Population";
  std::vector<BYTE> bytes = Store(&original);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* t = dynamic_cast<CWBGraph*>(loaded.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Store(t), bytes);
  EXPECT_EQ(t->m_prop.pTypeData, &t->m_tool);
  EXPECT_EQ(Xml(original), "");
  CWBGraph copy;
  original.CopyProperties(&copy, FALSE, 0, 0);
  EXPECT_EQ(copy.m_tool.strCategory, CString(u"CUSTOM>"));
  EXPECT_EQ(copy.m_tool.strVariable, CString(u"Population"));

  for (int build : {331, 332}) {
    old_record r(51, build);
    r.Base("CWBGraph");
    // Three texts follow the leading number; "Table", the second of them, must land in strTool.
    r.ar << 0 << CString(u"WORKBENCH>") << CString(u"Table") << CString(u"Stock");
    if (r.at(332)) r.Reserved();
    auto t = LoadEndingRecord<CWBGraph>(r);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_tool.strTool, CString(u"Table"));
  }
  old_record legacy(4, 0);
  legacy.Base("CWBGraph");
  // This layout has no category: only the tool and the variable follow the numbers. The loader has
  // to supply "WORKBENCH>" itself, or a request would lack the first half of its name.
  legacy.ar << 3 << 701 << 1 << 2 << 250 << 200 << 0 << CString(u"Causes Tree") << CString(u"Births");
  std::unique_ptr<CControl> old = LoadControl(legacy.Bytes());
  auto* v = dynamic_cast<CWBGraph*>(old.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->m_tool.strCategory, CString(u"WORKBENCH>"));
  EXPECT_EQ(v->m_tool.strTool, CString(u"Causes Tree"));
  EXPECT_EQ(v->GetControlText(), CString(u"TREVIK (Causes Tree): Births"));

  auto* damaged = new CWBGraph;
  damaged->m_tool.strVariable = u"Births";
  EXPECT_TRUE(EveryTruncationFails(ListBytes(damaged)));
}

TEST_F(tool_view, a_new_tool_view_runs_the_graph_tool_on_the_workbench_variable) {
  EXPECT_EQ(tool->GetControlText(), CString(u"TREVIK (Graph): WB Parameter"));
  // An update sends two requests, one with an empty tool name and then category and tool joined,
  // "WORKBENCH>" and "Graph". No SETWBITEM appears because the workbench variable itself is shown.
  tool->UpdateOthers(102);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"tool  arg 0", "tool WORKBENCH>Graph arg 0"}));
}

TEST_F(tool_view, an_own_variable_is_the_workbench_variable_for_the_request_only) {
  // The full order is: set the own variable, empty request, tool, restore. Restoring before the
  // tool request would run the graph on Births instead of Population.
  struct row {
    const char16_t* tool;
    const char16_t* variable;
    std::vector<std::string> sent;
  } rows[] = {
      {u"Graph", u"Population",
       {"SPECIAL>SETWBITEM|Population", "tool  arg 0", "tool WORKBENCH>Graph arg 0", "SPECIAL>SETWBITEM|Births"}},
      // No tool: the variable is set and not put back.
      {u"", u"Population", {"SPECIAL>SETWBITEM|Population"}},
      // No variable: nothing set before, the previous one put back.
      {u"Graph", u"", {"tool  arg 0", "tool WORKBENCH>Graph arg 0", "SPECIAL>SETWBITEM|Births"}},
  };
  for (const row& r : rows) {
    services.calls.clear();
    tool->m_tool.bUseWorkbenchVariable = 0;
    tool->m_tool.strTool = r.tool;
    tool->m_tool.strVariable = r.variable;
    tool->UpdateTool();
    EXPECT_EQ(Sent(), r.sent) << CString(r.tool).ToUtf8();
  }
  // A second update while one runs returns at once.
  services.calls.clear();
  tool->m_request.bBusy = 1;
  tool->UpdateTool();
  EXPECT_TRUE(Sent().empty());
}

TEST_F(tool_view, custom_graphs_show_the_run_in_progress_while_the_engine_runs) {
  tool->m_tool.strCategory = u"CUSTOM>";
  tool->m_tool.strTool = u"Overview";
  tool->m_prop.bWIPT = 1;
  // With bWIPT on, the argument follows the engine status: 1 while the status is 1, and 0 when it
  // is 0.
  struct row {
    int status;
    const char* request;
  } rows[] = {{1, "tool CUSTOM>Overview arg 1"}, {0, "tool CUSTOM>Overview arg 0"}};
  for (const row& r : rows) {
    services.calls.clear();
    services.status = r.status;
    tool->UpdateTool();
    EXPECT_EQ(Sent().back(), r.request) << r.status;
  }
}

TEST_F(tool_view, engine_tool_commands_as_a_table) {
  const int id = tool->nControlID;
  auto with_id = [&](const char* before) { return CString(before) + CString(std::to_string(id).c_str()); };
  // ChangeVAR takes a flag and a variable; ChangeTool takes category and tool, a flag and a
  // variable; the identifier ends both. "WORKBENCH>Table" is split after the ">", which stays with
  // the category. Flag 0 puts the set and restore around the tool, flag 1 sends neither. Export
  // sends one request, without the empty one first.
  struct row {
    const char* text;
    int action;
    int result;
    BOOL use_workbench;
    const char16_t* category;
    const char16_t* tool_name;
    const char16_t* variable;
    std::vector<std::string> sent;
  } rows[] = {
      {"ChangeVAR,0,Stock,", 0, 1, 0, u"WORKBENCH>", u"Graph", u"Stock",
       {"SPECIAL>SETWBITEM|Stock", "tool  arg 0", "tool WORKBENCH>Graph arg 0", "SPECIAL>SETWBITEM|Births"}},
      {"ChangeTool,WORKBENCH>Table,1,,", 0, 1, 1, u"WORKBENCH>", u"Table", u"",
       {"tool  arg 0", "tool WORKBENCH>Table arg 0"}},
      {"Export,", 5, 1, 1, u"WORKBENCH>", u"Graph", u"", {"tool EXPORT>TR1 arg 0"}},
      // No verb: the action number chooses.
      {"Something,", 0, 1, 1, u"WORKBENCH>", u"Graph", u"", {"tool EXPORT>TR1 arg 0"}},
      {"Something,", 4, -1, 1, u"WORKBENCH>", u"Graph", u"", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    // The Change commands alter the stored settings, so each row starts from the defaults, which
    // the Export rows show: flag 1, WORKBENCH>, Graph and no variable.
    tool->m_tool = PROP_TOOLVIEW();
    services.calls.clear();
    EXPECT_EQ(CWBGraph::DoWBGraphCommand(COMMAND{r.action, with_id(r.text), 8}, screen.doc()), r.result);
    EXPECT_EQ(tool->m_tool.bUseWorkbenchVariable, r.use_workbench);
    EXPECT_EQ(tool->m_tool.strCategory, CString(r.category));
    EXPECT_EQ(tool->m_tool.strTool, CString(r.tool_name));
    EXPECT_EQ(tool->m_tool.strVariable, CString(r.variable));
    EXPECT_EQ(Sent(), r.sent);
  }
  services.calls.clear();
  EXPECT_EQ(CWBGraph::DoWBGraphCommand(COMMAND{0, u"Export,999", 8}, screen.doc()), 0);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(tool_view, host_notifications_run_the_tool_with_or_without_the_run_in_progress) {
  tool->m_prop.bWIPT = 1;
  // Code 0 runs the tool with argument 1 because bWIPT is on, and code 4 with argument 0 in spite
  // of it. Codes 1 and 9 send nothing.
  struct row {
    int code;
    std::vector<std::string> sent;
  } rows[] = {
      {0, {"tool  arg 0", "tool WORKBENCH>Graph arg 1"}},
      {4, {"tool  arg 0", "tool WORKBENCH>Graph arg 0"}},
      {1, {}},
      {9, {}},
  };
  for (const row& r : rows) {
    services.calls.clear();
    tool->OnControlProc(r.code, nullptr);
    EXPECT_EQ(Sent(), r.sent) << r.code;
  }
  // A view of its own variable shows that variable's graph after a run,
  // not the workbench variable's.
  tool->m_tool.bUseWorkbenchVariable = 0;
  tool->m_tool.strVariable = u"Population";
  services.calls.clear();
  // bWIPT is still on, yet code 0 now gives argument 0, with the own variable set before and
  // Births put back after.
  tool->OnControlProc(0, nullptr);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SPECIAL>SETWBITEM|Population", "tool  arg 0",
                                              "tool WORKBENCH>Graph arg 0", "SPECIAL>SETWBITEM|Births"}));
}

}  // namespace
