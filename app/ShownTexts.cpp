#include "app/ShownTexts.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Utf8.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/WorldText.hpp"

#include <algorithm>

namespace app {

namespace {

bool IsLatinLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7);
}

std::string PathOf(const engine::GameObject* object) {
    std::string path = object->name;
    for (const engine::Transform* t = object->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

} // namespace

std::vector<std::string> LatinWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    std::size_t letters = 0;
    auto end = [&] {
        if (letters >= 2) words.push_back(word);
        word.clear();
        letters = 0;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        char32_t code = 0;
        if (engine::utf8::Decode(text, pos, code) && IsLatinLetter(code)) {
            word.append(text.substr(begin, pos - begin));
            ++letters;
        } else {
            end();
        }
    }
    end();
    return words;
}

std::vector<ShownText> ShownLatinTexts(engine::Engine& engine, const std::vector<std::string>& allowed) {
    std::vector<ShownText> found;
    auto check = [&](const engine::GameObject* object, const std::string& text) {
        for (const std::string& word : LatinWords(text))
            if (std::find(allowed.begin(), allowed.end(), word) == allowed.end()) {
                found.push_back({PathOf(object), text});
                return;
            }
    };
    for (engine::Canvas* canvas : engine::Canvas::AllInDrawOrder()) {
        if (canvas->renderMode != engine::Canvas::RenderMode::ScreenSpaceOverlay) continue;
        canvas->ForEachGraphic([&](engine::Graphic& graphic, const engine::GroupState& state) {
            if (state.alpha <= 0.0f || graphic.color.a <= 0.0f) return;
            if (auto* label = dynamic_cast<engine::Text*>(&graphic)) check(label->gameObject(), label->text);
            else if (auto* image = dynamic_cast<engine::Image*>(&graphic); image && image->sprite)
                check(image->gameObject(), image->sprite->label);
        });
    }
    engine.ForEachRoot([&](engine::GameObject* root) {
        for (engine::WorldText* sign : root->GetComponentsInChildren<engine::WorldText>())
            if (sign->isActiveAndEnabled() && sign->color.a > 0.0f) check(sign->gameObject(), sign->text);
    });
    return found;
}

} // namespace app
