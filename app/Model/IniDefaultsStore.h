#pragma once

#include "app/Model/DefaultsStore.h"

#include "core/Platform/MainQueue.h"

#include <QSet>

#include <cstdint>

#include <filesystem>
#include <memory>

class QSettings;

namespace pelk {

// The settings file, pelk.conf in the config folder, in INI form. Reads and
// writes go to memory; what was written reaches the file within
// `writeDelay`, many writes together, and at the latest when the store
// goes. INI holds only text, so each value is written in a form that reads
// back as the kind it was: 49, 60.0, true, ["downloads"], and a text as
// itself unless it would read as something else ("12", "true"), in which
// case it is quoted.
class IniDefaultsStore final : public DefaultsStore {
public:
    static constexpr MainQueue::Seconds writeDelay{1.0};
    // A settings file larger than this, or anything but a regular file, is
    // set aside unread and pelk starts with its defaults.
    static constexpr std::int64_t maximumFileBytes = 1 << 20;

    // Reads `folder`/pelk.conf (a missing file holds nothing; the first
    // write makes it; one that may not be read is set aside, with a log
    // line). Write-backs run on `queue`, which must outlive the
    // store.
    IniDefaultsStore(const std::filesystem::path& folder, MainQueue& queue);
    // Writes what is still waiting.
    ~IniDefaultsStore() override;
    IniDefaultsStore(const IniDefaultsStore&) = delete;
    IniDefaultsStore& operator=(const IniDefaultsStore&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    // Writes what is waiting now; at quit.
    void flush();

protected:
    QVariant stored(const QString& key) const override;
    void store(const QString& key, const QVariant& value) override;
    void erase(const QString& key) override;

private:
    void changed(const QString& key);
    // Whether the file may be opened now: missing, or a regular file within
    // the limit; anything else is set aside first.
    bool usableFile() const;

    std::filesystem::path m_file;
    MainQueue& m_queue;
    std::unique_ptr<QSettings> m_settings; // made once the file may be read
    QHash<QString, QVariant> m_values;
    QSet<QString> m_unwritten;
    MainQueue::Pending m_writeBack;
};

} // namespace pelk
