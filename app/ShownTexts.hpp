#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

/// A text the player can read now, with where it is.
struct ShownText {
    std::string path; ///< object names from its root, joined by '/'
    std::string text;
};

/// The words of two or more Latin letters in `text`, in order (Portuguese accented letters
/// count; a lone letter, such as a key's name, is no word).
std::vector<std::string> LatinWords(std::string_view text);

/// Every text the player may be reading now whose Latin words are not all in `allowed`: labels
/// drawn on a screen canvas (not faded out), words on the pictures drawn there, and the active
/// signs in the world.
std::vector<ShownText> ShownLatinTexts(engine::Engine& engine, const std::vector<std::string>& allowed);

} // namespace app
