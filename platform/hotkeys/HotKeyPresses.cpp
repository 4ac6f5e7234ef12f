#include "HotKeyPresses.h"

#include <utility>

namespace okulon {

void HotKeyPresses::Claim(std::function<void()> onPress)
{
    ++m_claim;
    m_onPress = std::move(onPress);
}

void HotKeyPresses::Release()
{
    ++m_claim;
    m_onPress = nullptr;
}

void HotKeyPresses::Post()
{
    if (!m_onPress)
        return;
    QMetaObject::invokeMethod(
        &m_context,
        [this, claim = m_claim] {
            if (claim != m_claim || !m_onPress)
                return;
            // A copy: the function may replace the claim or end its owner.
            const std::function<void()> onPress = m_onPress;
            onPress();
        },
        Qt::QueuedConnection);
}

} // namespace okulon
