// Standard output and error as plain bytes: a tool's output is the same file
// on every system (no line ends rewritten on Windows).
#pragma once

namespace okulon {

void WriteStandardStreamsAsBytes();

} // namespace okulon
