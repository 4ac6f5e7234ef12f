/*
 * Tests each caption before the inner sink may look it up, and keeps the verdict in refused_,
 * which SendKey obeys until the next lookup replaces it.
 */
#include "OwnWindowGuard.h"

namespace okulon {

bool OwnWindowGuard::FindReceiver(const std::string& caption)
{
    refused_ = isOwn_ && isOwn_(caption);
    if (refused_) {
        if (log_)
            log_->WriteLog("No keys are sent to \"" + caption +
                               "\": it is a window of this program, and the keys would work its commands",
                           LogCode::Event);
        // The inner sink is not asked, so it keeps its earlier receiver.
        return false;
    }
    return inner_ && inner_->FindReceiver(caption);
}

void OwnWindowGuard::SendKey(int message, std::int32_t keyCode, bool synchronous)
{
    if (refused_ || !inner_)
        return;
    inner_->SendKey(message, keyCode, synchronous);
}

} // namespace okulon
