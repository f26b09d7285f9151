#pragma once

#include <functional>
#include <string>

namespace engine {

/// Opens web addresses in the device's browser. Without a window (headless runs, tests) the
/// address is only logged.
class Browser {
public:
    using Opener = std::function<bool(const std::string& url)>;

    /// Opens `url`; logs it, and logs an error when the system refuses it. An empty address
    /// opens nothing.
    static void OpenURL(const std::string& url);
    /// The system's way of opening addresses (the window backend sets it); empty to only log.
    static void SetOpener(Opener opener);
};

} // namespace engine
