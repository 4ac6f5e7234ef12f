/*
 * Flushes stdout and stderr, then switches both to binary mode, so newlines go out untranslated.
 */
#include "StandardStreams.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace okulon {

void WriteStandardStreamsAsBytes()
{
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace okulon
