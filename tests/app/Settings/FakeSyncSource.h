#pragma once

#include "app/Design/Strings.h"
#include "app/Settings/SyncRows.h"

#include <QPointer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pelk::test {

// The service as a test sets it: facts changed by hand and published, and
// the operations the rows call, in order. Messages and the support flag are
// derived as the service derives them.
class FakeSyncSource final : public SyncRowsSource {
public:
    // `strings`, which write the messages, outlive the source.
    explicit FakeSyncSource(const Strings& strings) : m_strings(strings) { }

    Facts current;
    std::vector<std::string> calls;

    Facts facts() const override
    {
        Facts f = current;
        f.messages = SyncService::messages(m_strings, std::nullopt, f.problems, f.deviceNames);
        f.needsSupport = SyncService::needsSupport(f.state, f.problems);
        return f;
    }
    void observe(QObject* context, std::function<void()> changed) override
    {
        m_observers.emplace_back(context, std::move(changed));
    }
    void publish()
    {
        for (auto& [context, changed] : m_observers)
            if (context)
                changed();
    }

    void enableInteractively() override { calls.push_back("enable"); }
    void syncNow() override { calls.push_back("syncNow"); }
    void disableInteractively() override { calls.push_back("disable"); }
    void adoptPasswordInteractively() override { calls.push_back("adopt"); }
    void showDiagnosticsInteractively() override { calls.push_back("diagnostics"); }

private:
    const Strings& m_strings;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_observers;
};

} // namespace pelk::test
