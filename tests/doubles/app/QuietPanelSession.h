#pragma once

#include "app/Model/PanelSession.h"

namespace pelk::test {

// A session for a panel whose tests keep no drawer's session: one
// generation that never ends, nothing stashed or handed back. It keeps the
// hooks it is given, for a test to call.
class QuietPanelSession final : public PanelSession {
public:
    std::int64_t generation() const override { return 0; }
    const std::shared_ptr<SessionCancellation>& cancellation() const override { return m_cancellation; }
    void setOnStash(StashItems handler) override { onStash = std::move(handler); }
    void setOnReadStash(ReadStash handler) override { onReadStash = std::move(handler); }
    void setHasUnsavedWork(std::function<bool()> handler) override { hasUnsavedWork = std::move(handler); }
    void setOnStashMessage(std::function<void(const QString&)> handler) override
    {
        onStashMessage = std::move(handler);
    }
    void restoreStashedWork() override { }

    StashItems onStash;
    ReadStash onReadStash;
    std::function<bool()> hasUnsavedWork;
    std::function<void(const QString&)> onStashMessage;

private:
    std::shared_ptr<SessionCancellation> m_cancellation;
};

} // namespace pelk::test
