// The key and action text of a matrix row.
#include "KeyAction.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    okulon::KeyAction entry;
    okulon::ParseKeyAction(std::string(reinterpret_cast<const char*>(data), size), entry);
    return 0;
}
