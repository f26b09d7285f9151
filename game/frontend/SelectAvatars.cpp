#include "game/frontend/SelectAvatars.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/InputField.hpp"
#include "engine/ui/Selectable.hpp"
#include "game/core/SharedPref.hpp"

#include <string>

namespace game {

namespace {

// An empty string has no such character either, so it counts as blank just like one made of
// spaces.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

} // namespace

void SelectAvatars::Start() {
    EnterNameAndAvatar& popup = enterNameAndAvatar;
    SelectAvatar(engine::Prefs::GetInt(SharedPref::PlayerAvatarNum, 0));
    if (engine::Button* button = popup.continueBtn.get()) button->onClick.AddListener([this] { Confirm(); });
    if (engine::InputField* name = popup.field.get()) {
        name->onEndEdit.AddListener([this](std::string text) { OnNameEdited(text); });
        // The refusal goes as soon as a name is being typed, not only once the edit ends.
        name->onValueChanged.AddListener([this](std::string text) {
            if (engine::GameObject* message = nameRequired.get(); message && !Blank(text)) message->SetActive(false);
        });
    }
    for (const auto& ref : popup.selectBtns) {
        engine::Button* button = ref.get();
        if (!button) continue;
        engine::Ref<engine::Button> self(button);
        button->onClick.AddListener([this, self] {
            if (engine::Button* b = self.get()) SelectAvatar(b->transform()->GetSiblingIndex());
        });
    }
    const std::string saved = engine::Prefs::GetString(SharedPref::UserName, "");
    if (!saved.empty())
        if (engine::InputField* name = popup.field.get()) name->SetText(saved);
    if (engine::GameObject* message = nameRequired.get()) message->SetActive(false);
    OpenClosePopup(engine::Prefs::GetString(SharedPref::IsRegistered, "false") != "true");
}

void SelectAvatars::SelectAvatar(int index) {
    auto& icons = enterNameAndAvatar.selectIcons;
    // A saved number from an edited save falls back to the first avatar.
    if (index < 0 || static_cast<std::size_t>(index) >= icons.size()) {
        engine::Log::Error("No avatar " + std::to_string(index) + "; avatar 0 is chosen instead");
        // With no marks there is no avatar 0 to fall back to, so the saved number stays as it is.
        if (icons.empty()) return;
        index = 0;
    }
    // The previous choice is not remembered, so all marks are cleared before the new one is set.
    for (const auto& icon : icons)
        if (engine::GameObject* mark = icon.get()) mark->SetActive(false);
    engine::Prefs::SetInt(SharedPref::PlayerAvatarNum, index);
    if (engine::GameObject* mark = icons[static_cast<std::size_t>(index)].get()) mark->SetActive(true);
}

void SelectAvatars::OpenClosePopup(bool enable) {
    if (engine::GameObject* popup = enterNameAndAvatar.targetPopup.get()) popup->SetActive(enable);
}

void SelectAvatars::Confirm() {
    engine::InputField* name = enterNameAndAvatar.field.get();
    const std::string text = name ? name->text() : std::string();
    if (Blank(text)) {
        engine::Log::Info("The name is empty; the profile stays open");
        if (engine::GameObject* message = nameRequired.get()) message->SetActive(true);
        return;
    }
    // The name is stored as typed: Blank only tests it, and spaces around a name are kept.
    engine::Prefs::SetString(SharedPref::UserName, text);
    engine::Prefs::SetString(SharedPref::IsRegistered, "true");
    if (engine::GameObject* message = nameRequired.get()) message->SetActive(false);
    OpenClosePopup(false);
}

void SelectAvatars::OnNameEdited(const std::string& text) {
    engine::Log::Error("End Edit");
    engine::Prefs::SetString(SharedPref::UserName, text);
    if (!Blank(text))
        if (engine::GameObject* message = nameRequired.get()) message->SetActive(false);
}

} // namespace game
