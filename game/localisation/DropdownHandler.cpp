#include "game/localisation/DropdownHandler.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/core/SharedPref.hpp"
#include "game/localisation/Localization.hpp"

namespace game {
namespace {

void ShapeCaption(engine::Dropdown* dropdown) {
    // Null when the object has no dropdown; the delayed SetFixer call may also find it gone by
    // then.
    if (dropdown == nullptr) return;
    if (engine::Text* caption = dropdown->captionText.get()) caption->text = engine::ArabicShaper::Shape(caption->text);
}

} // namespace

void DropdownHandler::Start() {
    dropdown = GetComponent<engine::Dropdown>();
    SetDropdownValue(static_cast<int>(SavedLanguage()));
}

void DropdownHandler::SetDropdownValue(int value) {
    engine::Dropdown* target = dropdown.get();
    if (target == nullptr) {
        engine::Log::Warning(name() + ": the language dropdown handler has no dropdown on its object.");
        return;
    }
    if (value < 0 || value >= static_cast<int>(target->options.size())) {
        engine::Log::Warning("Dropdown value out of range.");
        return;
    }
    target->SetValue(value);
    Invoke(&DropdownHandler::SetFixer, 0.1f);
}

void DropdownHandler::SetFixer() { ShapeCaption(dropdown.get()); }

void DropdownHandler::OnDropdownValueChanged(int index) {
    engine::Log::Info("Dropdown value changed to: " + std::to_string(index));
    ShapeCaption(dropdown.get());
    engine::Prefs::SetInt(SharedPref::myLanguage, index);
    // Every other language choice on screen (the menu's, the name dialog's) shows it too.
    if (engine::Engine* engine = engine::Engine::Current())
        engine->ForEachRoot([&](engine::GameObject* root) {
            for (DropdownHandler* other : root->GetComponentsInChildren<DropdownHandler>(true)) {
                engine::Dropdown* shown = other->dropdown.get();
                if (other == this || !shown || index < 0 || index >= static_cast<int>(shown->options.size())) continue;
                shown->SetValueWithoutNotify(index);
                ShapeCaption(shown);
            }
        });
    if (Localization* manager = Localization::Instance()) manager->LocalizeAll(SavedLanguage());
    else engine::Log::Error("No localisation manager is running; the texts change at the next scene load.");
}

} // namespace game
