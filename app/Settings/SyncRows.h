#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#ifndef Q_MOC_RUN
#include "app/Services/Sync/SyncService.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Time.h"
#endif

class QLabel;
class QVBoxLayout;

namespace pelk {

class Strings;

// What the sync rows read of the sync service and the operations they call.
// The service itself comes through `SyncRows::over`; tests give their own.
class SyncRowsSource {
public:
    // The service's published facts at one moment.
    struct Facts {
        std::optional<SyncService::Record> record;
        SyncService::State state;
        std::optional<Date> lastSyncedAt;
        bool heldBack = false;
        std::vector<SyncProblem> problems;
        std::int64_t pendingDownloads = 0;
        std::optional<MainQueue::Seconds> pendingSince; // on the main queue's clock
        std::map<Uuid, QString> deviceNames;
        std::int64_t deviceCount = 0;
        bool waitingForBackup = false;
        bool hasEvents = false;
        QStringList messages;
        bool needsSupport = false;

        bool isEnabled() const { return record.has_value(); }
        bool passwordChangedElsewhere() const;
    };

    virtual ~SyncRowsSource() = default;
    virtual Facts facts() const = 0;
    // Calls `changed` whenever a published fact changes, while `context`
    // lives.
    virtual void observe(QObject* context, std::function<void()> changed) = 0;

    virtual void enableInteractively() = 0;
    virtual void syncNow() = 0;
    virtual void disableInteractively() = 0;
    virtual void adoptPasswordInteractively() = 0;
    virtual void showDiagnosticsInteractively() = 0;

    // The service as the rows see it; does nothing once the service is gone.
    static std::shared_ptr<SyncRowsSource> of(SyncService& service);
};

// The rows of the files tab's sync section: whether this computer syncs,
// where the group's folder is, how the last round went and what the service
// reports, with the sync actions. They hold no sync logic and keep no state:
// every change the service publishes builds them afresh.
class SyncRows final : public QWidget {
    Q_OBJECT
public:
    using Facts = SyncRowsSource::Facts;

    // The stuck-downloads line is evaluated this often.
    static constexpr double stuckCheckInterval = 60;
    // Downloads pending this long are shown as stuck.
    static constexpr double stuckAfter = 3600;

    // `mainQueue` is the one whose clock `pendingSince` was taken on; it
    // outlives the rows. The rows are built at the interface scale `scale`.
    // `strings` outlive the rows.
    SyncRows(std::shared_ptr<SyncRowsSource> sync, const Strings& strings, MainQueue& mainQueue, double scale,
             QWidget* parent = nullptr);
    ~SyncRows() override;
    static SyncRows* over(SyncService& service, const Strings& strings, MainQueue& mainQueue, double scale,
                          QWidget* parent = nullptr);

    // The pure texts.
    static QString state(const Strings& strings, const Facts& facts, Date now);
    static QStringList details(const Strings& strings, const Facts& facts);
    static QString when(Date date, Date now);
    // The chosen folder's display name, " › " and the engine's folder name.
    static QString folderTitle(const SyncService::Record& record);
    static bool isStuck(const std::optional<MainQueue::Seconds>& pendingSince, MainQueue::Seconds now);

private:
    void rebuild();
    void buildOff(QVBoxLayout& layout, QWidget& body, const Facts& facts);
    void buildOn(QVBoxLayout& layout, QWidget& body, const Facts& facts);
    void evaluateStuck();
    // Runs `action` on the source on a later main-queue turn.
    void post(void (SyncRowsSource::*action)());

    std::shared_ptr<SyncRowsSource> m_sync;
    const Strings& m_strings;
    MainQueue& m_mainQueue;
    double m_scale;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QLabel> m_stuck;
    MainQueue::Pending m_stuckCheck;
};

} // namespace pelk
