#pragma once

#include "engine/core/Task.hpp"
#include "engine/ui/Button.hpp" // full types: copying the component copies these references
#include "engine/ui/Text.hpp"
#include "game/core/ProductAmounts.hpp"
#include "game/core/Singleton.hpp"
#include "game/delivery/DeliveryBox.hpp"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The pending deliveries: every bought line counts down in turn, a tick a third of a second,
/// and drops its boxes at the delivery point when it ends. The list is saved on every tick, so
/// a countdown resumes after a restart and boxes not used yet are dropped again.
class PendingDelivery : public Singleton<PendingDelivery> {
public:
    enum class TimerState : std::int32_t {
        none = 0,       ///< no countdown has run since the scene started
        inProgress = 1,
        Ended = 2,      ///< every line is completed
    };

    static constexpr float TickSeconds = 0.33333334f;  ///< game time of one countdown tick
    static constexpr float BoxIntervalSeconds = 0.5f;  ///< between two boxes of a line
    static constexpr float DropHeightMetres = 0.3f;    ///< boxes appear this far above their point and fall

    engine::Ref<engine::GameObject> deliveryObj;        ///< the display; active while a countdown runs
    engine::Ref<engine::Text> timeTxt;                  ///< the countdown text
    std::vector<ProductAmounts> productAmounts;         ///< the lines, in order bought
    std::vector<engine::Ref<DeliveryBox>> deliveryBoxes; ///< box templates, one per product type
    std::int32_t currentIndex = 0;                      ///< the line counting down; all before it completed
    TimerState timerState = TimerState::none;
    engine::Ref<engine::Button> bankBtn;                ///< clicked for the player when light is short
    engine::Ref<engine::GameObject> x1;                 ///< speed indicators
    engine::Ref<engine::GameObject> x3;
    std::vector<engine::Ref<engine::Transform>> boxPos; ///< drop points of delivered boxes
    engine::Ref<engine::Text> lightTxt;                 ///< light price of ending the running countdown
    static inline bool SpeedUpStatic = false;           ///< the running countdown ends at its next tick
    /// Speed-ups that have ended a countdown so far (paid in the frame of a tick, one is set and
    /// spent within that frame).
    static inline long long SpeedUpsSpent = 0;

    FIELDS(deliveryObj, timeTxt, productAmounts, deliveryBoxes, currentIndex, timerState, bankBtn, x1, x3, boxPos,
           lightTxt)

    /// Reads the saved list, so nothing can save over it before it is known.
    void Awake() override;
    /// Resumes the saved countdowns and drops again the boxes not used yet.
    void Start() override;

    /// Saves the list; restarts the countdowns when none is running.
    void Save();
    /// The speed-up buttons: true pays the line's light, false watches a rewarded ad.
    void SpeedUp(bool light);
    /// Ends the running countdown at its next tick (the ad's reward).
    static void SpeedUpDelivery();
    static bool speedUp() { return SpeedUpStatic; }
    TimerState TimerEnded() const { return timerState; }
    /// Refreshes the speed indicators.
    void CheckXX();
    /// Drops `totalAmount` boxes of line `currentIndeX`, one every half second.
    engine::Task InstantiateBoxes(int currentIndeX, int totalAmount);

    /// Records that one box of line `line` was emptied or set down: marks the line placed and
    /// forgets the line once all its boxes are used, and saves the list at once.
    /// False (with an error line) when there is no such line.
    bool MarkBoxUsed(int line);
    /// True when line `line` has a delivered box still to use, so MarkBoxUsed(line) will succeed.
    bool CanUseBox(int line) const;
    /// Boxes of line `line` used so far; 0 for no such line.
    std::int32_t UsedBoxes(std::size_t line) const;

    /// The first box it dropped that still lies free (not carried, not thrown away), or null.
    DeliveryBox* LyingBox() const;

    /// "1h 2m 5s", "1m 0s", "59s": hours and minutes shown once they, or a larger part, are non-zero;
    /// another language gives its own unit letters.
    static std::string ConvertSecondsToTime(float totalSeconds, std::string_view hoursUnit = "h",
                                            std::string_view minutesUnit = "m", std::string_view secondsUnit = "s");
    /// The countdown text in the saved language; empty for a language it has no text for.
    static std::string DisplayText(float ticks);

private:
    engine::Task RunTimer();
    /// Counts down the line at `currentIndex`, saving its remaining ticks after each tick.
    engine::Task StartProductTimer();
    void StartTimer();
    void EnsureLoaded();
    void WriteList();
    /// Saves the running line as sped up (no time left), so the speed-up outlasts a stop before its tick.
    void KeepSpeedUp();
    /// Drops the completed lines whose boxes are all used, renumbering the boxes in the world;
    /// true when it dropped any.
    bool Prune();
    DeliveryBox* TemplateFor(ProductType type) const;
    engine::Vector3 DropPosition() const;

    /// Starts InstantiateBoxes for `boxes` boxes of line `line` once fewer than MaxDroppingLines run.
    void DropBoxes(int line, int boxes);
    void StartQueuedDrops();

    struct QueuedDrop {
        int line;
        int boxes;
    };
    static constexpr int MaxDroppingLines = 3; ///< lines dropping their boxes at once

    std::vector<std::int32_t> usedBoxes_; ///< parallel to productAmounts
    std::deque<QueuedDrop> dropQueue_;    ///< lines waiting for their boxes to be dropped
    bool loaded_ = false;
    bool started_ = false;               ///< Start has run (it resumes the countdown)
    int dropping_ = 0;                   ///< box-dropping routines running; lines are not renumbered meanwhile nor while some wait
    bool prunePending_ = false;          ///< a prune waits for the dropping routines to end
    std::vector<engine::Ref<DeliveryBox>> dropped_; ///< the boxes this component dropped, while they live
};

} // namespace game
