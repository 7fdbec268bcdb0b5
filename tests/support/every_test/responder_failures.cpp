// Linked into every test program: a rule of the responder that cannot act
// as a user would (its item hidden, disabled, covered or missing) fails the
// running test in strict mode, naming the dialog, the item and why. Rules act
// by the user's route in every test but those listed below.
#include <gtest/gtest.h>

#include <string>

#include "platform/responder/responder.h"

namespace {

// Tests whose rules still set items by message, not yet moved to the user's
// route; each leaves this list once its rules act as a user would.
const char* const not_yet_on_the_users_route[] = {
    "GraphPages.EachDrawnPieSettingChangesThePie",
    "GraphPages.TheBorderEditorWidensTheLine",
    "GraphPages.TheLineColourIsDrawn",
    "GraphPages.ThePiePagesAndTheMarksChangeThePie",
    "GraphPages.TheSettingsSurviveSavingTheScreen",
    "PropCommandTypes.EachKindBuiltOnThePageRunsFromTheButton",
    "PropDrawObject.OkGivesTheShapeItsNewLineAndFill",
    "PropScreen.TheFillPageColoursTheScreen",
    "SavedSeriesSettings.EverySettingIsReadBackAfterSavingTheScreen",
};

class route_switch : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& test) override {
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    bool listed = false;
    for (const char* n : not_yet_on_the_users_route) listed = listed || name == n;
    plat_responder_set_user_route(!listed);
  }
  void OnTestEnd(const testing::TestInfo&) override { plat_responder_set_user_route(true); }
};

const bool installed = [] {
  plat_responder_set_failure_hook(
      [](const std::string& failure) { ADD_FAILURE() << "the responder could not act: " << failure; });
  testing::UnitTest::GetInstance()->listeners().Append(new route_switch);
  return true;
}();

}  // namespace
