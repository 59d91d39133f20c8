/*
 * Draws the sync section from one snapshot of facts and sends button clicks back to the source
 * that gave them. `ServiceSource` adapts the service to that interface: its signals lead to
 * `rebuild`, which reads the facts once and lays out either the turn-on row or the full status
 * with its actions. Clicks never touch the widgets directly; what they change in the service comes
 * back as another rebuild. Time passing sends no signal, so the stuck-downloads line has its own
 * repeating check, which each rebuild cancels and starts again only if downloads are pending.
 */
#include "app/Settings/SyncRows.h"

#include "app/Design/Strings.h"
#include "app/Services/Backup/OffsiteBackup.h"
#include "app/Settings/AutomaticBackupRows.h"
#include "app/Settings/SettingsForm.h"
#include "app/Settings/FlowRow.h"
#include "app/Settings/SettingsStyle.h"

#include "core/Sync/SyncEngine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace pelk {

namespace {

using SyncStateKind = SyncService::State::Kind;

// The service behind the rows, read afresh at each evaluation.
class ServiceSource final : public SyncRowsSource {
public:
    explicit ServiceSource(SyncService& service) : m_service(&service) { }

    Facts facts() const override
    {
        Facts f;
        // Default facts have no record, so `isEnabled` is false and the rows draw their off state
        // once the service is gone.
        if (!m_service)
            return f;
        const SyncService& s = *m_service;
        f.record = s.record();
        f.state = s.state();
        f.lastSyncedAt = s.lastSyncedAt();
        f.heldBack = s.heldBack();
        f.problems = s.problems();
        f.pendingDownloads = s.pendingDownloads();
        f.pendingSince = s.pendingSince();
        f.deviceNames = s.deviceNames();
        f.deviceCount = s.deviceCount();
        f.waitingForBackup = s.waitingForBackup();
        f.hasEvents = s.hasEvents();
        f.messages = s.messages();
        f.needsSupport = s.needsSupport();
        return f;
    }

    // `context` is the receiver of each connection, so Qt drops them when either it or the service
    // is destroyed. A fact with a signal of its own needs that signal in the list, or the rows
    // stay stale until one of the others fires.
    void observe(QObject* context, std::function<void()> changed) override
    {
        if (!m_service)
            return;
        SyncService* s = m_service;
        // The braced list deduces a single element type, so each signal here must have the same
        // signature; one with other parameters has to be connected separately.
        for (auto signal :
             {&SyncService::recordChanged, &SyncService::stateChanged, &SyncService::lastSyncedAtChanged,
              &SyncService::heldBackChanged, &SyncService::problemsChanged, &SyncService::pendingDownloadsChanged,
              &SyncService::deviceNamesChanged, &SyncService::deviceCountChanged, &SyncService::waitingForBackupChanged,
              &SyncService::restoreStatusChanged, &SyncService::hasEventsChanged})
            QObject::connect(s, signal, context, changed);
    }

    void enableInteractively() override
    {
        if (m_service)
            m_service->enableInteractively();
    }
    void syncNow() override
    {
        if (m_service)
            m_service->syncNow();
    }
    void disableInteractively() override
    {
        if (m_service)
            m_service->disableInteractively();
    }
    void adoptPasswordInteractively() override
    {
        if (m_service)
            m_service->adoptPasswordInteractively();
    }
    void showDiagnosticsInteractively() override
    {
        if (m_service)
            m_service->showDiagnosticsInteractively();
    }

private:
    // Becomes null by itself when the service is destroyed, which is what the check in each method
    // relies on.
    QPointer<SyncService> m_service;
};

QLabel* text(const QString& content, double points, double scale, QFont::Weight weight, QWidget* parent,
             const char* name)
{
    auto* label = new QLabel(content, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(SettingsStyle::font(points, scale, weight));
    return label;
}

// Hands the label back so that a line made by `SettingsStyle` can be named inside the `addWidget`
// call.
QLabel* namedLabel(QLabel* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

bool SyncRowsSource::Facts::passwordChangedElsewhere() const
{
    return std::any_of(problems.begin(), problems.end(), [](const SyncProblem& problem) {
        return problem.kind == SyncProblem::Kind::passwordChangedElsewhere;
    });
}

std::shared_ptr<SyncRowsSource> SyncRowsSource::of(SyncService& service)
{
    return std::make_shared<ServiceSource>(service);
}

SyncRows::SyncRows(std::shared_ptr<SyncRowsSource> sync, const Strings& strings, MainQueue& mainQueue, double scale,
                   QWidget* parent)
    : QWidget(parent), m_sync(std::move(sync)), m_strings(strings), m_mainQueue(mainQueue), m_scale(scale)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // `m_layout` has to exist by now, since `rebuild` removes and adds the body through it.
    m_sync->observe(this, [this] { rebuild(); });
    rebuild();
}

SyncRows::~SyncRows() { m_stuckCheck.cancel(); }

// The rows belong to `parent`; without one, the caller has to delete them.
SyncRows* SyncRows::over(SyncService& service, const Strings& strings, MainQueue& mainQueue, double scale,
                         QWidget* parent)
{
    auto* rows = new SyncRows(SyncRowsSource::of(service), strings, mainQueue, scale, parent);
    rows->setObjectName(QStringLiteral("syncRows"));
    return rows;
}

// A folder shown as "Shared" gives "Shared › " followed by the engine's directory name. The length
// is passed along with the data, so the name needs no terminating null.
QString SyncRows::folderTitle(const SyncService::Record& record)
{
    const std::string name = OffsiteBackup::displayName(record.path.toStdString(), record.volumePath.toStdString());
    return QString::fromStdString(name) + QStringLiteral(" \u203A ")
           + QString::fromUtf8(SyncEngine::directoryName.data(), qsizetype(SyncEngine::directoryName.size()));
}

QString SyncRows::when(Date date, Date now) { return AutomaticBackupRows::when(date, now); }

// `heldBack` counts only when idle: a running, disconnected or failed round shows its own text
// first. `failed` leaves the switch for the last return, which would also catch a kind that has no
// case.
QString SyncRows::state(const Strings& strings, const Facts& facts, Date now)
{
    switch (facts.state.kind) {
    case SyncStateKind::off:
        return strings.say("syncStateOff");
    case SyncStateKind::idle:
        // The synced time is that of the last round that sent: after one
        // that held this computer's changes back it would claim too much.
        if (facts.heldBack)
            return strings.say("syncStateHeldBack");
        // Without a synced time the text gets `nullopt` and has to do without one.
        return strings.syncStateDone(facts.lastSyncedAt ? std::optional(when(*facts.lastSyncedAt, now)) : std::nullopt);
    case SyncStateKind::syncing:
        return strings.say("syncStateSyncing");
    case SyncStateKind::disconnected:
        return strings.say("syncStateDisconnected");
    case SyncStateKind::failed:
        break;
    }
    return strings.say("syncStateFailed");
}

// Zero counts add nothing: 3 devices and no downloads give one entry, 3 devices and 2 downloads
// give two, devices first.
QStringList SyncRows::details(const Strings& strings, const Facts& facts)
{
    QStringList list;
    if (facts.deviceCount >= 1)
        list << strings.say("syncDevices", Strings::Count{facts.deviceCount});
    if (facts.pendingDownloads > 0)
        list << strings.say("syncDownloads", Strings::Count{facts.pendingDownloads});
    return list;
}

// The limit itself counts as stuck: pending since 1000, the answer is false at 4599 and true at
// 4600. Both times must come from the same main queue's clock.
bool SyncRows::isStuck(const std::optional<MainQueue::Seconds>& pendingSince, MainQueue::Seconds now)
{
    return pendingSince && (now - *pendingSince).count() >= stuckAfter;
}

// Calling through a pointer to a virtual member still dispatches, so the buttons name the
// interface's method and the source's override runs.
void SyncRows::post(void (SyncRowsSource::*action)())
{
    // The source, not the rows: the action still runs when the window
    // closed in between.
    m_mainQueue.post([sync = m_sync, action] { ((*sync).*action)(); });
}

void SyncRows::rebuild()
{
    m_stuckCheck.cancel();
    // The old label lives on until its deferred deletion, so the `QPointer` would not be null yet
    // at the end of this function and the check would start for a label on its way out.
    m_stuck = nullptr;
    // The old rows may hold the button whose action brought us here: let
    // them go on a later turn.
    if (QWidget* old = m_body) {
        // The old body is still a child of the rows for now; without its name, a lookup of
        // "syncRowsBody" finds the new one.
        old->setObjectName(QString());
        old->hide();
        m_layout->removeWidget(old);
        old->deleteLater();
    }
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("syncRowsBody"));
    m_body = body;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    const Facts facts = m_sync->facts();
    // `buildOn` dereferences the record, so it may be called only when this holds.
    if (facts.isEnabled())
        buildOn(*layout, *body, facts);
    else
        buildOff(*layout, *body, facts);
    SettingsForm::applyControlSize(*body, m_scale);
    m_layout->addWidget(body);
    // In the constructor the rows are not visible yet and the body appears along with them; on a
    // later rebuild this shows it in the same turn.
    if (isVisible())
        body->show();
    // The first evaluation comes at once, so downloads already stuck don't wait a whole interval
    // for their line.
    if (m_stuck)
        evaluateStuck();
}

void SyncRows::buildOff(QVBoxLayout& layout, QWidget& body, const Facts& facts)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    auto* turnOn = new QPushButton(m_strings.say("syncTurnOnButton"), &body);
    turnOn->setObjectName(QStringLiteral("syncTurnOnButton"));
    // A change of `waitingForBackup` is among the observed signals, so the rebuild it causes sets
    // the button anew.
    turnOn->setEnabled(!facts.waitingForBackup);
    connect(turnOn, &QPushButton::clicked, this, [this] { post(&SyncRowsSource::enableInteractively); });
    row->addWidget(turnOn, 0, Qt::AlignVCenter);
    if (facts.hasEvents) {
        auto* diagnostics = new QPushButton(m_strings.say("syncDiagnosticsButton"), &body);
        diagnostics->setObjectName(QStringLiteral("syncDiagnosticsButton"));
        connect(diagnostics, &QPushButton::clicked, this,
                [this] { post(&SyncRowsSource::showDiagnosticsInteractively); });
        row->addWidget(diagnostics, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    layout.addLayout(row);
}

void SyncRows::buildOn(QVBoxLayout& layout, QWidget& body, const Facts& facts)
{
    // Read once per rebuild: the state's wording of the synced time does not move on until the
    // next one.
    const Date now = Date::fromSystem(std::chrono::system_clock::now());
    auto* lines = new QVBoxLayout();
    lines->setSpacing(3);

    auto* heading = new QHBoxLayout();
    heading->setSpacing(0);
    // A long folder name wraps; the state keeps its line at the end.
    QLabel* title = text(folderTitle(*facts.record), 12, m_scale, QFont::Bold, &body, "syncFolderTitle");
    title->setWordWrap(true);
    heading->addWidget(title, 1, Qt::AlignBaseline);
    heading->addSpacing(12);
    QLabel* stateLabel = text(state(m_strings, facts, now), 12, m_scale, QFont::Normal, &body, "syncState");
    stateLabel->setForegroundRole(QPalette::PlaceholderText);
    heading->addWidget(stateLabel, 0, Qt::AlignBaseline);
    lines->addLayout(heading);

    if (!facts.deviceNames.empty() || facts.pendingDownloads > 0)
        lines->addWidget(namedLabel(
            SettingsStyle::secondaryLine(details(m_strings, facts).join(QStringLiteral(" · ")), m_scale, &body),
            "syncDetails"));
    if (facts.pendingSince) {
        QLabel* stuck = namedLabel(
            SettingsStyle::line(m_strings.say("syncDownloadsStuck"), SettingsStyle::orange(), m_scale, &body),
            "syncDownloadsStuck");
        // Hidden explicitly, so that showing the body does not show it too; `evaluateStuck` alone
        // decides.
        stuck->hide();
        m_stuck = stuck;
        lines->addWidget(stuck);
    }
    if (facts.state.kind == SyncStateKind::failed)
        lines->addWidget(
            namedLabel(SettingsStyle::line(facts.state.failureText(m_strings), SettingsStyle::orange(), m_scale, &body),
                       "syncFailure"));
    // One value decides both the line and the adopt button, so they appear together.
    const bool newPassword = facts.passwordChangedElsewhere();
    if (newPassword)
        lines->addWidget(namedLabel(
            SettingsStyle::line(m_strings.say("syncNeedsNewPassword"), SettingsStyle::orange(), m_scale, &body),
            "syncNeedsNewPassword"));
    for (const QString& message : facts.messages)
        lines->addWidget(
            namedLabel(SettingsStyle::line(message, SettingsStyle::orange(), m_scale, &body), "syncMessage"));
    if (facts.needsSupport)
        lines->addWidget(namedLabel(
            SettingsStyle::secondaryLine(m_strings.say("syncSupportHint", Strings::supportAddress()), m_scale, &body),
            "syncSupportHint"));
    layout.addLayout(lines);

    auto* buttons = new FlowRow(10);
    // `key` serves both as the string's key and as the object name, so renaming one renames the
    // other. The order of the calls is the order of the buttons.
    auto button = [&](const char* key) {
        auto* b = new QPushButton(m_strings.say(key), &body);
        b->setObjectName(QString::fromLatin1(key));
        buttons->addWidget(b);
        return b;
    };
    if (newPassword)
        connect(button("syncAdoptButton"), &QPushButton::clicked, this,
                [this] { post(&SyncRowsSource::adoptPasswordInteractively); });
    QPushButton* now_ = button("syncNowButton");
    // The end of the round changes the state, and the rebuild that follows enables the button
    // again.
    now_->setEnabled(facts.state.kind != SyncStateKind::syncing);
    // In the click's own turn, unlike the others.
    connect(now_, &QPushButton::clicked, this, [sync = m_sync] { sync->syncNow(); });
    connect(button("syncTurnOffButton"), &QPushButton::clicked, this,
            [this] { post(&SyncRowsSource::disableInteractively); });
    connect(button("syncDiagnosticsButton"), &QPushButton::clicked, this,
            [this] { post(&SyncRowsSource::showDiagnosticsInteractively); });
    layout.addLayout(buttons);
}

// Each run sets up the next, so the line can appear without a rebuild. With downloads pending for
// 3590 seconds it stays hidden; the next check, at about 3650, shows it, so it can come up to one
// interval late.
void SyncRows::evaluateStuck()
{
    if (!m_stuck)
        return;
    // `pendingSince` is read again: it may have gone or moved since the
    // rows were built.
    m_stuck->setVisible(isStuck(m_sync->facts().pendingSince, m_mainQueue.now()));
    QPointer<SyncRows> self = this;
    // Keeping the handle lets `rebuild` and the destructor cancel the check, so no second chain
    // runs beside the first.
    m_stuckCheck = m_mainQueue.postAfter(MainQueue::Seconds(stuckCheckInterval), [self] {
        if (self)
            self->evaluateStuck();
    });
}

} // namespace pelk
