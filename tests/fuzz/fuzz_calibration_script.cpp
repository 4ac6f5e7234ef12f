// Calibration scripts.
#include "CalibrationScript.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A new zeroed table for each input, so no step of one input reaches the next.
    okulon::CalibrationStepTable table{};
    okulon::ParseCalibrationScript(std::string_view(reinterpret_cast<const char*>(data), size), table);
    return 0;
}
