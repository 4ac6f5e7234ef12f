// The replay tool's events file.
#include "FuzzSupport.h"
#include "ReplayInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    okulon::fuzz::StartQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Decoded by its length, because the input need not end in a NUL. The name is passed along; no
    // such file is written.
    okulon::replay::ParseEvents(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                                QStringLiteral("events.txt"));
    return 0;
}
