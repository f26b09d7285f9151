#pragma once

// The standard coroutine types. Where the standard library predates <coroutine> (the libc++ of
// Debian's emscripten, the web build's) the same types live in <experimental/coroutine>; they
// are brought into std here, so the engine names std:: everywhere.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
// clang warns at every coroutine that it found the experimental traits; on this library that is
// the only kind there is.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::noop_coroutine_promise;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
