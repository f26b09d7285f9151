#include "game/delivery/PendingDelivery.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/platform/ArabicShaper.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "game/core/SaveCodec.hpp"
#include "game/core/SavedRanges.hpp"
#include "game/core/SharedPref.hpp"
#include "game/delivery/DeliveryBox.hpp"
#include "game/delivery/PendingDeliveryList.hpp"
#include "game/delivery/ProductDetails.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/frontend/SoundData.hpp"
#include "game/frontend/SoundManager.hpp"
#include "game/frontend/UIHandler.hpp"
#include "game/services/AdsManager.hpp"

#include <cmath>
#include <glm/geometric.hpp>

namespace game {

static_assert(SavedRanges::BoxesPerLine.highest == ProductDetails::MaxBoxes, "a saved line holds what a row orders");

namespace {

/// Where an unreadable saved list is kept, so that a new order never writes over it.
constexpr const char* UnreadableKey = "PendingDeliveriesUnreadable";
/// A lying box closer than this (horizontally) to a drop point takes that point.
constexpr float OccupiedRadiusMetres = 0.35f;

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->SetActive(active);
}

/// Keeps a count of running routines right even when the routine is cancelled mid-wait.
struct RunningCount {
    explicit RunningCount(int& count) : count_(&count) { ++*count_; }
    ~RunningCount() { Release(); }
    RunningCount(const RunningCount&) = delete;
    RunningCount& operator=(const RunningCount&) = delete;
    // Clearing the pointer makes a second call harmless: InstantiateBoxes releases early, and the
    // destructor then finds nothing left to count down.
    void Release() {
        if (count_) --*count_;
        count_ = nullptr;
    }

private:
    int* count_;
};

} // namespace

void PendingDelivery::Awake() { EnsureLoaded(); }

void PendingDelivery::EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    if (!engine::Prefs::HasKey(SharedPref::PendingDeliveries)) {
        usedBoxes_.assign(productAmounts.size(), 0);
        return;
    }
    const std::string text = engine::Prefs::GetString(SharedPref::PendingDeliveries);
    CodecResult<PendingDeliveryList> saved = SaveCodec::Decode<PendingDeliveryList>(text);
    if (!saved.ok()) {
        engine::Log::Error("The saved pending deliveries cannot be read (" +
                           (saved.failed() ? saved.error : std::string("the stored text is empty")) +
                           "); they are kept under \"" + UnreadableKey + "\" and the deliveries start empty.");
        engine::Prefs::SetString(UnreadableKey, text);
        usedBoxes_.assign(productAmounts.size(), 0);
        return;
    }
    // Lines added before the load (an order placed before this component woke) come after the saved ones.
    std::vector<ProductAmounts> added = std::move(productAmounts);
    productAmounts = std::move(saved.value->list);
    usedBoxes_ = std::move(saved.value->usedBoxes);
    usedBoxes_.resize(productAmounts.size(), 0);
    for (std::size_t i = 0; i < productAmounts.size(); ++i) {
        ProductAmounts& line = productAmounts[i];
        if (line.isPlaced && usedBoxes_[i] == 0) usedBoxes_[i] = 1; // a save from before the count
        SavedRanges::CheckPendingLine(std::string(SharedPref::PendingDeliveries) + ".list[" + std::to_string(i) + "]", line,
                                      usedBoxes_[i]);
    }
    // Used-up lines first go, then what is left is bounded, as an edited save could hold any number.
    Prune();
    if (productAmounts.size() > SavedRanges::PendingLines) {
        engine::Log::Error("Saved value \"" + std::string(SharedPref::PendingDeliveries) + "\" holds " +
                           std::to_string(productAmounts.size()) + " lines still to deliver or unpack, more than the " +
                           std::to_string(SavedRanges::PendingLines) + " that may wait; the first " +
                           std::to_string(SavedRanges::PendingLines) + " are kept.");
        productAmounts.resize(SavedRanges::PendingLines);
        usedBoxes_.resize(SavedRanges::PendingLines);
    }
    for (ProductAmounts& line : added) productAmounts.push_back(std::move(line));
    usedBoxes_.resize(productAmounts.size(), 0);
}

void PendingDelivery::Start() {
    started_ = true;
    SpeedUpStatic = false;
    if (!engine::Prefs::HasKey(SharedPref::PendingDeliveries)) return;
    EnsureLoaded();
    Prune();
    currentIndex = 0;
    for (std::size_t i = 0; i < productAmounts.size(); ++i) {
        const ProductAmounts& line = productAmounts[i];
        if (!line.isCompleted) continue;
        // Boxes are not saved as objects: the unused ones of every completed line come again.
        const int unused = line.totalAmount - UsedBoxes(i);
        if (unused > 0) DropBoxes(currentIndex, unused);
        ++currentIndex;
    }
    StartTimer();
}

void PendingDelivery::StartTimer() {
    // Set before the routine runs, so that the Save made inside RunTimer does not start a second
    // countdown.
    timerState = TimerState::inProgress;
    StartCoroutine(RunTimer());
}

// Stores the list without touching the timer, which is why the tick uses it instead of Save. Lines
// appended since the last write get a count of 0 first.
void PendingDelivery::WriteList() {
    usedBoxes_.resize(productAmounts.size(), 0);
    PendingDeliveryList saved;
    saved.list = productAmounts;
    saved.usedBoxes = usedBoxes_;
    SaveCodec::SetRecord(SharedPref::PendingDeliveries, saved);
}

void PendingDelivery::Save() {
    EnsureLoaded();
    WriteList();
    // Before the first frame the start-up resumes the countdown itself; a second one would count twice.
    if (!started_) return;
    // The previous countdown has run out, or none has run, so a new one starts at the first open
    // line: with two completed lines and a third just ordered, currentIndex becomes 2.
    if (timerState == TimerState::Ended || timerState == TimerState::none) {
        currentIndex = 0;
        for (const ProductAmounts& line : productAmounts)
            if (line.isCompleted) ++currentIndex;
        StartTimer();
    }
}

engine::Task PendingDelivery::RunTimer() {
    CheckXX();
    SoundManager::Instance()->PlaySound(SoundName::Notification);
    SetActive(deliveryObj, true);
    for (;;) {
        if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= productAmounts.size()) {
            timerState = TimerState::Ended;
            SetActive(deliveryObj, false);
            co_return;
        }
        CheckXX();
        if (engine::Text* price = lightTxt.get())
            price->text = std::to_string(productAmounts[static_cast<std::size_t>(currentIndex)].light);
        co_await StartProductTimer();
        if (static_cast<std::size_t>(currentIndex) >= productAmounts.size()) continue;

        CheckXX();
        const auto index = static_cast<std::size_t>(currentIndex);
        productAmounts[index].isCompleted = true;
        Save();
        const int boxes = productAmounts[index].totalAmount - UsedBoxes(index);
        if (boxes > 0) DropBoxes(currentIndex, boxes);
        engine::Log::Info("Delivery Complete");
        ++currentIndex;
        if (static_cast<std::size_t>(currentIndex) >= productAmounts.size()) timerState = TimerState::Ended;
    }
}

engine::Task PendingDelivery::StartProductTimer() {
    // By index, never by reference: an order appended meanwhile may move the list in memory,
    // and forgetting used-up lines shifts it (currentIndex follows).
    auto line = [this]() -> ProductAmounts* {
        if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= productAmounts.size()) return nullptr;
        return &productAmounts[static_cast<std::size_t>(currentIndex)];
    };
    float timer = line() ? line()->deliveryTime : 0.0f;
    while (timer > 0.0f) {
        CheckXX();
        if (engine::Text* text = timeTxt.get()) {
            const int language = engine::Prefs::GetInt(SharedPref::myLanguage, 0);
            if (language >= 0 && language <= 2) text->text = DisplayText(timer);
        }
        co_await engine::WaitForSeconds{TickSeconds};
        timer -= 1.0f;
        if (SpeedUpStatic) {
            timer = 0.0f;
            SpeedUpStatic = false;
            ++SpeedUpsSpent;
        }
        ProductAmounts* current = line();
        if (!current) co_return;
        current->deliveryTime = timer;
        engine::Log::Info("check");
        WriteList();
    }
}

std::string PendingDelivery::DisplayText(float ticks) {
    const std::string time = ConvertSecondsToTime(ticks);
    switch (engine::Prefs::GetInt(SharedPref::myLanguage, 0)) {
    case 0: return "Next Delivery in: " + time;
    // Arabic has its own letters for hours, minutes and seconds.
    case 1: return engine::ArabicShaper::Shape("التسليم التالي في: " + ConvertSecondsToTime(ticks, "س", "د", "ث"));
    case 2: return "Próxima entrega em: " + time;
    default: return {};
    }
}

std::string PendingDelivery::ConvertSecondsToTime(float totalSeconds, std::string_view hoursUnit,
                                                  std::string_view minutesUnit, std::string_view secondsUnit) {
    const auto hours = static_cast<long>(totalSeconds / 3600.0f);
    const float rest = std::fmod(totalSeconds, 3600.0f);
    const auto minutes = static_cast<long>(rest / 60.0f);
    const auto seconds = static_cast<long>(std::fmod(rest, 60.0f));
    std::string text;
    if (hours > 0) text += std::to_string(hours) + std::string(hoursUnit) + " ";
    if (minutes > 0 || hours > 0) text += std::to_string(minutes) + std::string(minutesUnit) + " ";
    return text + std::to_string(seconds) + std::string(secondsUnit);
}

// Repeated at each tick, so the two objects return to this state even if something else switched
// them.
void PendingDelivery::CheckXX() {
    SetActive(x3, true);
    SetActive(x1, false);
}

void PendingDelivery::SpeedUp(bool light) {
    if (!light) {
        AdsManager::Instance()->ShowRewardedAd([] { SpeedUpDelivery(); });
        return;
    }
    if (timerState != TimerState::inProgress || currentIndex < 0 ||
        static_cast<std::size_t>(currentIndex) >= productAmounts.size()) {
        engine::Log::Warning("No delivery is counting down; there is nothing to speed up and no light was taken.");
        return;
    }
    if (SpeedUpStatic) {
        engine::Log::Warning("This delivery is already ending at the next tick; no more light was taken.");
        return;
    }
    const int price = productAmounts[static_cast<std::size_t>(currentIndex)].light;
    const int have = engine::Prefs::GetInt(SharedPref::Light, 50);
    if (have < price) {
        if (engine::Button* bank = bankBtn.get()) bank->onClick.Invoke();
        if (engine::GameObject* popup = UIHandler::NotEnoughCash()) popup->SetActive(true);
        return;
    }
    engine::Prefs::SetInt(SharedPref::Light, have - price);
    SpeedUpStatic = true;
    KeepSpeedUp();
}

void PendingDelivery::SpeedUpDelivery() {
    SpeedUpStatic = true;
    engine::Engine* engine = engine::Engine::Current();
    if (PendingDelivery* live = engine ? engine->FindObjectOfType<PendingDelivery>() : nullptr) live->KeepSpeedUp();
}

void PendingDelivery::KeepSpeedUp() {
    if (timerState != TimerState::inProgress || currentIndex < 0 ||
        static_cast<std::size_t>(currentIndex) >= productAmounts.size())
        return; // no countdown runs: the flag ends the next one
    // Saved in this frame with the light it cost: a stop before the tick resumes the line with no
    // time left, so it completes at once.
    productAmounts[static_cast<std::size_t>(currentIndex)].deliveryTime = 0.0f;
    WriteList();
}

// The first template of the type wins; null makes InstantiateBoxes skip the box.
DeliveryBox* PendingDelivery::TemplateFor(ProductType type) const {
    for (const auto& candidate : deliveryBoxes)
        if (DeliveryBox* box = candidate.get(); box && box->productAmount.myProductType == type) return box;
    return nullptr;
}

DeliveryBox* PendingDelivery::LyingBox() const {
    for (const auto& dropped : dropped_)
        if (DeliveryBox* box = dropped.get(); box && box->gameObject()->activeInHierarchy() && !box->transform()->parent())
            return box;
    return nullptr;
}

engine::Vector3 PendingDelivery::DropPosition() const {
    std::vector<engine::Vector3> points;
    for (const auto& point : boxPos)
        if (engine::Transform* t = point.get()) points.push_back(t->position());
    if (points.empty()) {
        engine::Log::Error("PendingDelivery has no drop points (boxPos); boxes are dropped where it stands.");
        return transform()->position() + engine::Vector3(0.0f, DropHeightMetres, 0.0f);
    }
    // A point with a box already lying on it is passed over while another is free, so ten boxes
    // never land on one another.
    std::vector<engine::Vector3> free;
    for (const engine::Vector3& p : points) {
        bool taken = false;
        for (const auto& dropped : dropped_) {
            DeliveryBox* box = dropped.get();
            // Only boxes lying in the world block a point: destroyed or inactive ones, and those
            // with a parent, such as the box in hand, are passed over.
            if (!box || !box->gameObject()->activeInHierarchy() || box->transform()->parent()) continue;
            const engine::Vector3 at = box->transform()->position();
            // Height is left out, so a box still falling blocks its point too. Offsets of 0.3 and
            // 0.1 give about 0.32, which is within the radius; 0.3 and 0.2 give about 0.36, which
            // is not.
            if (glm::length(engine::Vector2(at.x - p.x, at.z - p.z)) < OccupiedRadiusMetres) taken = true;
        }
        if (!taken) free.push_back(p);
    }
    // When each point is taken, one of them is used anyway, and the box starts 0.6 higher to come
    // down on top of the one lying there.
    const std::vector<engine::Vector3>& pool = free.empty() ? points : free;
    const engine::Vector3 chosen = pool[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
    return chosen + engine::Vector3(0.0f, DropHeightMetres + (free.empty() ? 0.6f : 0.0f), 0.0f);
}

void PendingDelivery::DropBoxes(int line, int boxes) {
    dropQueue_.push_back({line, boxes});
    StartQueuedDrops();
}

void PendingDelivery::StartQueuedDrops() {
    // A few lines at a time: a long list dropped at once would stall its frame.
    while (dropping_ < MaxDroppingLines && !dropQueue_.empty()) {
        const QueuedDrop next = dropQueue_.front();
        dropQueue_.pop_front();
        StartCoroutine(InstantiateBoxes(next.line, next.boxes));
    }
}

engine::Task PendingDelivery::InstantiateBoxes(int currentIndeX, int totalAmount) {
    RunningCount running(dropping_);
    for (int i = 0; i < totalAmount; ++i) {
        if (currentIndeX < 0 || static_cast<std::size_t>(currentIndeX) >= productAmounts.size()) break;
        DeliveryBox* box = TemplateFor(productAmounts[static_cast<std::size_t>(currentIndeX)].myProductType);
        if (!box) continue;
        SoundManager::Instance()->PlaySound(SoundName::ItemPickAndGrab);
        box->productAmount.deliveryNum = currentIndeX;
        const engine::Vector3 at = DropPosition();
        engine::GameObject* copy = engine::Instantiate(box->gameObject());
        copy->transform()->SetPosition(at);
        std::erase_if(dropped_, [](const engine::Ref<DeliveryBox>& b) { return !b; });
        dropped_.emplace_back(copy->GetComponent<DeliveryBox>());
        co_await engine::WaitForSeconds{BoxIntervalSeconds};
    }
    running.Release();
    StartQueuedDrops();
    // A running countdown saves at its next tick; otherwise the shorter list is saved now.
    if (prunePending_ && dropping_ == 0 && dropQueue_.empty() && Prune() && timerState != TimerState::inProgress)
        WriteList();
}

// A line appended since the counts were last resized has none yet and reads as 0.
std::int32_t PendingDelivery::UsedBoxes(std::size_t line) const {
    return line < usedBoxes_.size() ? usedBoxes_[line] : 0;
}

bool PendingDelivery::CanUseBox(int line) const {
    if (line < 0 || static_cast<std::size_t>(line) >= productAmounts.size()) return false;
    const ProductAmounts& entry = productAmounts[static_cast<std::size_t>(line)];
    return entry.isCompleted && UsedBoxes(static_cast<std::size_t>(line)) < entry.totalAmount;
}

bool PendingDelivery::MarkBoxUsed(int line) {
    EnsureLoaded();
    usedBoxes_.resize(productAmounts.size(), 0);
    if (line < 0 || static_cast<std::size_t>(line) >= productAmounts.size()) {
        engine::Log::Error("The emptied box names delivery line " + std::to_string(line) + " of " +
                           std::to_string(productAmounts.size()) + "; no pending delivery was marked as placed.");
        return false;
    }
    productAmounts[static_cast<std::size_t>(line)].isPlaced = true;
    ++usedBoxes_[static_cast<std::size_t>(line)];
    Prune();
    // Written now, in the frame of the goods it gave: a stop before the next tick must not drop it again.
    if (timerState == TimerState::none || timerState == TimerState::Ended)
        Save(); // also restarts the countdowns
    else
        WriteList();
    return true;
}

bool PendingDelivery::Prune() {
    prunePending_ = dropping_ > 0 || !dropQueue_.empty();
    if (prunePending_) return false; // a dropping routine holds a line number; done when the last one ends
    usedBoxes_.resize(productAmounts.size(), 0);
    std::vector<int> newIndex(productAmounts.size(), -1);
    std::vector<ProductAmounts> keptLines;
    std::vector<std::int32_t> keptUsed;
    int removedBeforeCurrent = 0;
    for (std::size_t i = 0; i < productAmounts.size(); ++i) {
        const ProductAmounts& line = productAmounts[i];
        if (line.isCompleted && usedBoxes_[i] >= line.totalAmount) {
            if (static_cast<int>(i) < currentIndex) ++removedBeforeCurrent;
            continue;
        }
        newIndex[i] = static_cast<int>(keptLines.size());
        keptLines.push_back(line);
        keptUsed.push_back(usedBoxes_[i]);
    }
    if (keptLines.size() == productAmounts.size()) return false;
    productAmounts = std::move(keptLines);
    usedBoxes_ = std::move(keptUsed);
    currentIndex -= removedBeforeCurrent;
    // Boxes carry their line's number; the ones of forgotten lines are all used and keep -1.
    for (const auto& dropped : dropped_) {
        DeliveryBox* box = dropped.get();
        if (!box) continue;
        std::int32_t& num = box->productAmount.deliveryNum;
        if (num >= 0 && static_cast<std::size_t>(num) < newIndex.size()) num = newIndex[static_cast<std::size_t>(num)];
    }
    return true;
}

} // namespace game
