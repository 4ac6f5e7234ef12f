// Structure files: the parser on its own, then the same bytes loaded as the
// structure of a running engine.
#include "FuzzEngine.h"
#include "StructureFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    okulon::fuzz::StartQt(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace okulon;
    static fuzz::Engine* engine = new fuzz::Engine();
    static const QString file = fuzz::ScratchPath(QStringLiteral("structure.dat"));

    StructureFileContent content;
    ParseStructureText(std::string(reinterpret_cast<const char*>(data), size), content);

    fuzz::WriteFileBytes(file, data, size);
    LoadStructureFile(engine->ctx, file.toStdString());
    engine->ForgetLog();
    return 0;
}
