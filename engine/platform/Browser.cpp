/*
 * Passes web addresses to a replaceable opener callback and logs each attempt; with no opener set,
 * logging is all that happens.
 */
#include "engine/platform/Browser.hpp"

#include "engine/core/Log.hpp"

#include <utility>

namespace engine {

namespace {

Browser::Opener& CurrentOpener() {
    static Browser::Opener opener;
    return opener;
}

} // namespace

void Browser::OpenURL(const std::string& url) {
    if (url.empty()) {
        Log::Warning("No address to open");
        return;
    }
    Log::Info("Opening " + url);
    // Calling an empty std::function would throw, so the opener is tested first.
    if (const Opener& opener = CurrentOpener(); opener && !opener(url)) Log::Error("The system could not open " + url);
}

void Browser::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

} // namespace engine
