// A scenario of any bytes, parsed with the program's commands and
// conditions: a refusal is a ScenarioParseError, never a crash or a hang.
#include "app/Scenario.h"
#include "app/ScenarioRegistry.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        (void)bw::Scenario::parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                  bw::ScenarioRegistry::global());
    } catch (const bw::ScenarioParseError&) {
    }
    return 0;
}
