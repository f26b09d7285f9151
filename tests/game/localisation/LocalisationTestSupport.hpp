#pragma once

// Shared by the localisation suites: a stepped engine with the frame loop's HTTP delivery, a
// fresh in-memory save and a log capture per test, and a tiny HTTP server on the loopback address.

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/HttpClient.hpp"
#include "engine/platform/Prefs.hpp"
#include "tests/support/LoopbackServer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace l10ntest {

/// A stepped engine that delivers finished HTTP requests at the start of each frame, as the
/// game's frame loop does.
struct EngineFixture : ::testing::Test {
    engine::ScopedPrefs prefs;
    engine::LogCapture log;
    engine::Engine engine;

    EngineFixture() {
        engine.AddSystem(engine::FramePhase::EarlyUpdate, [] { engine::HttpClient::Instance().DeliverCompleted(); });
    }

    /// Runs frames (sleeping a little of real time between them, so a transfer on the worker
    /// thread can finish) until `done` holds; gives up after ten seconds of real time.
    bool RunUntilReal(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine.Frame();
            if (engine::HttpClient::Instance().PendingCount() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.Frame();
    }
};

// The loopback server and refusing port under the names the suites use.
using testsupport::LoopbackServer;
using testsupport::RefusingPort;

/// Sets an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (hadOld_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

} // namespace l10ntest
