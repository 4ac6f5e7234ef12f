#include "StandardStreams.h"

namespace okulon {

// POSIX streams never change what is written.
void WriteStandardStreamsAsBytes() { }

} // namespace okulon
