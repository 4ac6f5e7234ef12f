/*
 * Returns null instead of an injector, so callers must test the result.
 */
#include "KeyInjection.h"

namespace okulon {

std::unique_ptr<IKeyInjector> OpenKeyInjector(IEventLog*)
{
    return nullptr;
}

} // namespace okulon
