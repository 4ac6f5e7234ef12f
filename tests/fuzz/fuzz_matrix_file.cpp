// Matrix files: the bytes as the matrix picture a running engine loads, and
// as a picture of any format (PNG included) as the frame readers take them.
#include "FuzzEngine.h"
#include "ImageFiles.h"
#include "MatrixFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    okulon::fuzz::StartQt(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace okulon;
    static fuzz::Engine* engine = new fuzz::Engine();
    static const std::string file = fuzz::ScratchPath(QStringLiteral("matrix.bmp")).toStdString();
    static const std::string profile = fuzz::ScratchPath(QStringLiteral("okulon.ini")).toStdString();

    fuzz::WriteFileBytes(QString::fromStdString(file), data, size);
    LoadMatrixFile(engine->ctx, file, profile);
    Bitmap picture;
    ReadImageFile(file, ImageFormat::Any, picture);
    engine->ForgetLog();
    return 0;
}
