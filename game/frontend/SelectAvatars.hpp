#pragma once

#include "engine/core/GameObject.hpp"

#include <vector>

namespace engine {
class Button;
class InputField;
class ScrollView;
class Text;
} // namespace engine

namespace game {

/// The first-visit popup: the player's name and avatar.
class SelectAvatars : public engine::Component {
public:
    struct EnterNameAndAvatar {
        engine::Ref<engine::GameObject> targetPopup;       ///< the name-and-avatar popup
        engine::Ref<engine::Button> continueBtn;           ///< confirms the popup
        engine::Ref<engine::InputField> field;             ///< the player's name
        std::vector<engine::Ref<engine::GameObject>> selectIcons; ///< one selection mark per avatar
        std::vector<engine::Ref<engine::Button>> selectBtns;      ///< one button per avatar
        engine::Ref<engine::ScrollView> scroll;            ///< the avatar list
        FIELDS(targetPopup, continueBtn, field, selectIcons, selectBtns, scroll)
    };

    EnterNameAndAvatar enterNameAndAvatar;
    engine::Ref<engine::GameObject> nameRequired; ///< the message shown when Continue finds no name

    FIELDS(enterNameAndAvatar, nameRequired)

    /// Wires the popup's buttons and field, shows the saved name and avatar, and opens the popup
    /// until it has been confirmed once. Typing a name that is not blank hides `nameRequired`.
    void Start() override;

    /// Marks avatar `index` and saves it as "PlayerAvatarNum"; an index with no mark is refused.
    void SelectAvatar(int index);
    /// Opens or closes the popup.
    void OpenClosePopup(bool enable);
    /// Continue: with a name, saves it and "IsRegistered" = "true" and closes the popup; with an
    /// empty (or blank) name, shows `nameRequired` and keeps the popup open.
    void Confirm();
    /// Saves the field's text as "UserName" when its editing ends.
    void OnNameEdited(const std::string& text);
};

} // namespace game
