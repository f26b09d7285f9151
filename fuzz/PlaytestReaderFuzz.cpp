// Any bytes as a playtest script, read without playing: the reader answers 0 with nothing
// written, or 1 with exactly one "line N: reason" line.
#include "app/Playtest.hpp"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::ostringstream out;
    const int code = app::ReadPlaytestScript(script, out);
    const std::string said = out.str();
    if (code == 0 && !said.empty()) __builtin_trap();
    if (code == 1 && (said.rfind("line ", 0) != 0 || said.back() != '\n' || said.find('\n') != said.size() - 1))
        __builtin_trap();
    if (code != 0 && code != 1) __builtin_trap();
    return 0;
}
