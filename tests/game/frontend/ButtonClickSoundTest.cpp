/*
 * Checks that every button in the menu carries the click sound and that each press makes its own
 * short-lived sound object.
 */
#include "MenuTestSupport.hpp"

using namespace engine;
using menu_test::Menu;

namespace {

TEST_F(Menu, EveryButtonClicks) {
    Open();
    GameObject* root = At("");
    // Passing true takes in inactive objects, so buttons in closed popups are checked too.
    for (Button* button : root->GetComponentsInChildren<Button>(true))
        EXPECT_NE(button->GetComponent<game::ButtonClickSound>(), nullptr) << button->gameObject()->name;
    auto clicks = [] {
        int n = 0;
        // Destroyed objects can still be listed as children, so they are left out of the count.
        for (Transform* t : game::SoundManager::Instance()->transform()->children())
            if (t->gameObject()->name == "ButtonClick" && !t->gameObject()->IsDestroyed()) ++n;
        return n;
    };
    Click("SettingsButton");
    EXPECT_EQ(clicks(), 1);
    engine.Frame(); // the popup's buttons start once it is shown
    Click("SettingPopup/Panel/CloseButton");
    EXPECT_EQ(clicks(), 2) << "each press plays its own click";
    engine.RunFor(2.0);
    EXPECT_EQ(clicks(), 0) << "a click's object goes when the clip ends";
}

} // namespace
