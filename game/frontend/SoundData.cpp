/*
 * Builds the sound table that maps each SoundName to a clip, a loop flag and a readable name.
 * FromGameClips goes through the fixed pairs in GameClips, looks each clip up by its name in the
 * given set and takes the entry's text from SoundNameText. The Names array serves that text lookup
 * alone.
 */
#include "game/frontend/SoundData.hpp"

#include "engine/audio/Synth.hpp"

#include <array>
#include <utility>

namespace game {

namespace {

// Indexed by the numeric value of SoundName, so the order here must follow the enumeration: value
// 2 gives "ButtonClick". A new sound needs its text at the matching place.
constexpr std::array<const char*, 16> Names = {
    "None",           "Background", "ButtonClick", "CashCollect",      "CheckIn", "CheckOut",
    "CollectPoints",  "ItemPickAndGrab", "Notification", "OpenBox",   "CardPayment", "CashPaymentSound",
    "Placing",        "ProductBill", "TapSound",   "ThrowBox",
};

// Which generated clip each sound uses.
constexpr std::array<std::pair<SoundName, const char*>, 15> GameClips = {{
    {SoundName::Background, "BackgroundTune"},
    {SoundName::ButtonClick, "ButtonClick"},
    {SoundName::CashCollect, "Coins"},
    {SoundName::CheckIn, "DoorChime"},
    {SoundName::CheckOut, "CashRegister"},
    {SoundName::CollectPoints, "LevelUp"},
    {SoundName::ItemPickAndGrab, "PickUp"},
    {SoundName::Notification, "Notification"},
    {SoundName::OpenBox, "BoxOpen"},
    {SoundName::CardPayment, "CardPayment"},
    {SoundName::CashPaymentSound, "Coins"},
    {SoundName::Placing, "Placing"},
    {SoundName::ProductBill, "ScannerBeep"},
    {SoundName::TapSound, "ButtonClick"},
    {SoundName::ThrowBox, "BoxDrop"},
}};

} // namespace

const char* SoundNameText(SoundName name) {
    const auto index = static_cast<std::size_t>(name);
    // The bounds check also covers negative values, which become very large when converted to
    // std::size_t.
    return index < Names.size() ? Names[index] : "None";
}

std::unique_ptr<SoundData> SoundData::FromGameClips(const engine::ClipSet& clips) {
    auto data = std::make_unique<SoundData>();
    for (const auto& [name, clipName] : GameClips) {
        Sounds entry;
        entry.name = SoundNameText(name);
        entry.soundName = name;
        // Two sounds may share one clip: CashCollect and CashPaymentSound both find "Coins".
        entry.clip = clips.Find(clipName);
        entry.loop = name == SoundName::Background;
        data->sounds.push_back(std::move(entry));
    }
    return data;
}

} // namespace game
