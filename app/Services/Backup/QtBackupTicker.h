#pragma once

#include "app/Services/Backup/BackupScheduler.h"

#include <QTimer>

namespace pelk {

// The scheduler's minute: a coarse Qt timer, which also fires inside modal
// dialogs' nested event loops. Qt timers run on the monotonic clock, which
// stops during suspend, so the first tick after wake comes within a minute.
class QtBackupTicker final : public BackupScheduler::Ticker {
public:
    static constexpr int intervalMs = 60'000;

    QtBackupTicker();
    void start(std::function<void()> action) override;
    void stop() override;

private:
    QTimer m_timer;
    QMetaObject::Connection m_connection;
};

} // namespace pelk
