#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

#ifndef Q_MOC_RUN
#include "app/Services/Backup/BackupSummary.h"
#include "core/Platform/Time.h"
#endif

class QCheckBox;
class QVBoxLayout;

namespace pelk {

class AutomaticBackup;
class MainQueue;
class SettingsBackup;
class Strings;

// The rows of the files tab through which automatic backup is switched and
// each destination's state read. Every action goes to the automatic backup
// or to the backup service; the texts come from the published summaries.
class AutomaticBackupRows final : public QWidget {
    Q_OBJECT
public:
    // Reveals a folder in the file manager.
    using Reveal = std::function<void(const std::filesystem::path& folder)>;

    // `automatic` is `backup.automatic()`; both and `mainQueue` outlive
    // the rows, which are built at the interface scale `scale`.
    AutomaticBackupRows(AutomaticBackup& automatic, SettingsBackup& backup, const Strings& strings,
                        MainQueue& mainQueue, Reveal reveal, double scale, QWidget* parent = nullptr);

    // A toggle request: ignored while one is pending or when `on` is what
    // automatic backup already is; otherwise runs on a later main-queue
    // turn.
    void request(bool on);
    bool isRequesting() const { return m_isRequesting; }

    // The pure texts of a destination.
    static QString state(const Strings& strings, const BackupSummary& summary);
    static QString when(Date date, Date now);
    static QStringList details(const Strings& strings, const BackupSummary& summary, Date now);
    static QStringList warnings(const Strings& strings, const BackupSummary& summary);
    // The folder with the user's home written as "~"; `home` none reads
    // the user database.
    static QString displayPath(const std::filesystem::path& folder,
                               const std::optional<std::filesystem::path>& home = std::nullopt);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void turnOn(std::function<void()> ending);
    void setRequesting(bool requesting);
    QWidget* destinationBlock(const BackupSummary& summary, Date now);

    AutomaticBackup& m_automatic;
    SettingsBackup& m_backup;
    const Strings& m_strings;
    MainQueue& m_mainQueue;
    Reveal m_reveal;
    double m_scale;
    bool m_isRequesting = false;
    QCheckBox* m_toggle = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_body;
};

} // namespace pelk
