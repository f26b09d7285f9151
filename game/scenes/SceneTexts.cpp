#include "game/scenes/SceneTexts.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Text.hpp"
#include "game/localisation/LocalizeText.hpp"

#include <fstream>
#include <string>
#include <unordered_set>

namespace game {

namespace {

/// English keys of the sheet that ships in content/ (the first cell of each row after the header).
const std::unordered_set<std::string>& SheetKeys() {
    static const std::unordered_set<std::string> keys = [] {
        std::unordered_set<std::string> found;
        std::ifstream in(std::string(SUPERMARKET_CONTENT_DIR) + "/sheet/spreadsheets/d/local/export");
        if (!in) {
            engine::Log::Warning("Scene texts: the shipped translation sheet is missing; labels stay in English");
            return found;
        }
        std::string line;
        std::getline(in, line); // version=header
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (const auto comma = line.find(','); comma != std::string::npos && comma > 0)
                found.insert(line.substr(0, comma));
        }
        return found;
    }();
    return keys;
}

} // namespace

void LocalizeSceneTexts(engine::Scene& scene) {
    const auto& keys = SheetKeys();
    for (engine::GameObject* root : scene.GetRootGameObjects()) {
        if (root->IsDestroyed()) continue;
        for (engine::Text* label : root->GetComponentsInChildren<engine::Text>(true)) {
            if (!keys.contains(label->text) || label->GetComponent<LocalizeText>()) continue;
            auto* localize = label->gameObject()->AddComponent<LocalizeText>();
            localize->myData.myText = label;
            localize->myData.myTextString = label->text;
        }
    }
}

} // namespace game
