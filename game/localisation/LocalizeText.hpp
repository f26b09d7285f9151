#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/ui/Text.hpp"
#include "game/localisation/TermData.hpp"

#include <memory>
#include <string>

namespace game {

/// Marks a text label as translated from the sheet: the scene sets the label and its key (the
/// English text it shows); the localisation manager attaches the key's row and writes the
/// chosen language's cell into the label.
class LocalizeText : public engine::Component {
public:
    struct Data {
        engine::Ref<engine::Text> myText; ///< the label written into; set in the scene
        /// The key as the scene gives it; after each localisation, the text last written.
        std::string myTextString;
        /// The attached row, shared with the manager's row list (null until one is attached).
        std::shared_ptr<TranslationRow> myTranslations;
        FIELDS(myText, myTextString, myTranslations)
    };

    Data myData;
    FIELDS(myData)
};

} // namespace game
