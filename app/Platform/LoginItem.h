#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

// moc (Qt 6.4) cannot parse the standard library's <compare> and
// <concepts>, which the core's headers reach; it reads only the class
// below, and the code it generates includes this header whole.
#ifndef Q_MOC_RUN
#include "app/Platform/LoginItemService.h"

#include "core/Platform/Error.h"
#include "core/Platform/SerialQueue.h"
#endif

namespace pelk {

class MainQueue;

// The switch that opens pelk at log-in. It keeps the last status read from
// the service, reports the failure of the last switch, and re-reads the
// status in the background when asked. The settings' login rows and
// onboarding read `status()` (the switch shows on when `showsOn`) and
// `error()`, offer `openSettings()` when the status is requiresApproval, and
// read afresh on `changed`.
//
// Lives on the main thread: every call but the background read of `recheck`
// runs there, and that read's result comes back through `mainQueue`.
class LoginItem : public QObject {
    Q_OBJECT
public:
    // `service` and `mainQueue` must outlive the item.
    LoginItem(LoginItemService& service, MainQueue& mainQueue, QObject* parent = nullptr);
    ~LoginItem() override;

    // The status last read; when none is known, reads it now (on this
    // thread) and keeps it.
    LoginItemStatus status();
    // Whether the switch shows as on for `status`.
    static bool showsOn(LoginItemStatus status)
    {
        return status == LoginItemStatus::enabled || status == LoginItemStatus::requiresApproval;
    }
    // The failure of the last `setEnabled`; none when it succeeded.
    const std::optional<Error>& error() const { return m_error; }

    // Registers (unless already on or awaiting approval) or unregisters;
    // ends with the status unknown, so the next `status()` reads what the
    // service now says, and announces the change.
    void setEnabled(bool on);
    // Forgets the status and announces a change, so observers read afresh.
    void forgetStatus();
    // Re-reads the status on the reading queue and announces a change when
    // it differs from the one known. One read at a time: a recheck while one
    // is under way does nothing. A read overtaken by `setEnabled` or
    // `forgetStatus` is dropped.
    void recheck();
    void openSettings();

    bool isRechecking() const { return m_rechecking; }
    // Counts the changes of the known status; a background read compares it.
    std::uint64_t generation() const { return m_generation; }

Q_SIGNALS:
    // The status or the error changed, or should be read afresh.
    void changed();

private:
    void finishRecheck(std::uint64_t startedAt, LoginItemStatus read);

    LoginItemService& m_service;
    MainQueue& m_mainQueue;
    std::optional<Error> m_error;
    std::optional<LoginItemStatus> m_known;
    std::uint64_t m_generation = 0;
    bool m_rechecking = false;
    // Reads that come back after the item is gone find this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Last, so that it is the first to go: its destructor waits for a read
    // under way, which uses the service.
    SerialQueue m_reads{"pelk.login-item"};
};

} // namespace pelk
