#pragma once

#include "engine/core/GameObject.hpp"
#include "engine/core/Task.hpp"

#include <string>

namespace engine {
class Text;
} // namespace engine

namespace game {

/// Reveals `fullText` on `uiText` one letter at a time (the day's date, tutorial lines).
class WordByWordText : public engine::Component {
public:
    engine::Ref<engine::Text> uiText; ///< the label written to; may be absent
    std::string fullText;             ///< UTF-8, in display order (Arabic already shaped)
    float letterDelay = 0.1f;         ///< seconds of game time after each letter
    float StartingDelay = 0.0f;       ///< seconds of game time before the label is emptied

    FIELDS(uiText, fullText, letterDelay, StartingDelay)

    /// The latest created animator; null when there is none.
    static WordByWordText* Instance();

    /// Registers this as Instance().
    void Awake() override;

    /// Starts the reveal of `fullText`, replacing a reveal still running. On an inactive object,
    /// where no routine can run, the whole text is shown at once.
    void StartTextAnim();

    /// True while a reveal is running.
    bool revealing() const { return reveal_.running(); }

private:
    engine::Coroutine reveal_;

    engine::Task Reveal(std::string text);
};

} // namespace game
