/*
 * Refuses every claim with NoHotKeysText and keeps nothing of it, so Release has nothing to undo.
 */
#include "HotKeys.h"

#include "HotKeyPresses.h"

namespace okulon {

namespace {

class NoHotKeys : public IHotKeys {
public:
    std::string Claim(int, std::function<void()>) override { return NoHotKeysText; }
    void Release() override { }
};

} // namespace

std::unique_ptr<IHotKeys> OpenHotKeys(IEventLog*)
{
    return std::make_unique<NoHotKeys>();
}

} // namespace okulon
