#pragma once

// What the engine's own source files share (the list is on Engine); game code includes
// Engine.hpp instead.

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"

#include <exception>
#include <string>

namespace engine {

class Engine;

namespace detail {

/// The running engine, read through Engine::Current() and Time.
extern Engine* g_currentEngine;
/// True while the fixed steps run: Time::deltaTime() then gives the fixed step.
extern bool g_inFixedStep;

/// Runs a hook of game code; an exception is logged and the frame goes on.
template <class F>
void Guarded(const Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + c->type().name + "." + hook + " on '" + c->name() + "': " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + c->type().name + "." + hook + " on '" + c->name() + "'");
    }
}

} // namespace detail

} // namespace engine
