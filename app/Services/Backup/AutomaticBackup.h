#pragma once

#include <QObject>

#ifndef Q_MOC_RUN
#include "app/Services/Backup/BackupAttention.h"
#include "app/Services/Backup/BackupScheduler.h"
#include "app/Services/Backup/BackupSummary.h"
#include "app/Services/Backup/OffsiteBackup.h"
#include "core/Backup/BackupKeychain.h"
#include "core/Platform/MainQueue.h"
#endif

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

class Strings;

// Automatic backup as the application sees it: owns the scheduler, keeps
// the backup key generations in the keyring, switches backups on and off,
// checks and changes the backup password across generations and retires
// the old one once every destination is re-sealed, and publishes one
// summary per destination and the attention worked out from them. Main
// thread only, apart from the work it sends to the worker pool.
class AutomaticBackup final : public QObject {
    Q_OBJECT

public:
    using Summary = BackupSummary;

    struct PreparedPassword {
        VaultArchive::BackupKey key;
        std::string password;
    };

    struct Failure final : ErrorInfo {
        enum class Code { changeUnderWay, notEnabled };
        Code code;
        // The sentence is written in the language of `strings` when the
        // failure is made.
        static Failure changeUnderWay(const Strings& strings);
        static Failure notEnabled(const Strings& strings);
        std::string description() const override;

    private:
        Failure(Code c, std::string sentence) : code(c), m_sentence(std::move(sentence)) { }
        std::string m_sentence;
    };

    struct RestorePlace {
        QString name;
        std::filesystem::path folder; // the writer folder
    };

    // `offsite` (unavailable without a writer id), the scheduler's
    // services and `strings` outlive the object.
    AutomaticBackup(BackupScheduler::Services services, const Strings& strings, bool enabled,
                    std::function<void(bool)> remember, BackupKeychain keychain,
                    BackupScheduler::Destinations destinations, BackupPolicy policy, OffsiteBackup& offsite,
                    QObject* parent = nullptr);
    ~AutomaticBackup() override;

    bool isEnabled() const { return m_isEnabled; }
    const std::vector<Summary>& summaries() const { return m_summaries; }
    const std::optional<BackupAttention>& attention() const { return m_attention; }
    Summary summary() const { return m_summaries.empty() ? Summary() : m_summaries.front(); }

    std::optional<BackupKeys> keys() const;
    [[nodiscard]] Status enable(const std::optional<std::string>& password);
    void disable();
    bool isCurrentPassword(const std::string& password) const;
    [[nodiscard]] Status checkPasswordChange() const;
    [[nodiscard]] Result<PreparedPassword> preparePasswordChange(const std::string& password) const;
    [[nodiscard]] Status changePassword(const PreparedPassword& prepared);
    void retireOldGenerations(std::function<void(bool)> then = {});
    void refresh();
    std::optional<std::string> pendingOffsiteName() const;
    std::vector<RestorePlace> restorePlaces() const;
    void backUpNow();
    void refreshProgress();
    // Set by the settings window when it shows or closes.
    void setSettingsVisible(bool visible);

    // Told the new password once a change is stored (the sync service).
    std::function<void(const std::string&)> onPasswordChanged;
    // Measures a destination off the main thread: unverified bytes and
    // cloud-only files.
    std::function<std::pair<std::int64_t, int>(BackupScheduler::Destination&)> inventory =
        [](BackupScheduler::Destination& destination) {
            return std::pair(destination.unverifiedBytesNow(), destination.cloudOnlyCount());
        };

    BackupScheduler& scheduler() { return *m_scheduler; }
    const BackupKeychain& keychain() const { return m_keychain; }
    OffsiteBackup& offsite() const { return m_offsite; }

Q_SIGNALS:
    void isEnabledChanged(bool enabled);
    void summariesChanged();
    void attentionChanged();

private:
    void setSummaries(std::vector<Summary> summaries);
    void assessAttention();
    void updateProgressTimer();
    void clockTick();
    void refreshInventory(const std::shared_ptr<BackupScheduler::Destination>& destination);
    bool isOffsite(const BackupScheduler::Destination& destination) const;
    std::string chosenFolderName(const BackupScheduler::Destination& destination) const;
    Summary summaryOf(BackupScheduler::Destination& destination, std::size_t position,
                      const std::optional<bool>& needsPassword) const;

    BackupScheduler::Services m_services;
    const Strings& m_strings;
    bool m_isEnabled;
    std::function<void(bool)> m_remember;
    BackupKeychain m_keychain;
    BackupScheduler::Destinations m_destinations;
    OffsiteBackup& m_offsite;
    std::vector<Summary> m_summaries;
    std::optional<BackupAttention> m_attention;
    std::vector<std::shared_ptr<BackupScheduler::Destination>> m_currentDestinations;
    bool m_settingsVisible = false;
    MainQueue::Pending m_progressTimer;
    bool m_progressRunning = false;
    std::shared_ptr<std::function<void()>> m_progressStep;
    // Held weakly by whatever comes back later; declared before the
    // scheduler, whose key source reads it.
    std::shared_ptr<AutomaticBackup*> m_self;
    std::unique_ptr<BackupScheduler> m_scheduler;
};

} // namespace pelk
