#pragma once

#include "app/Model/DefaultsStore.h"
#include "core/Backup/BackupDestination.h"
#include "core/Platform/Bytes.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"
#include "core/Platform/Uuid.h"
#include "core/Platform/Volumes.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

class Strings;

// The one folder, besides this computer's own, that automatic backups go
// to: typically on an external disk, a network volume or a synced folder.
// Remembers the choice across launches, checks a folder before it is
// accepted, and turns the remembered folder into a backup destination that
// answers unavailable whenever the folder is not on the disk it was chosen
// on. Main thread only, apart from `probe` and the availability tests.
class OffsiteBackup {
public:
    struct Source {
        enum class Kind { bookmark, ubiquityContainer };
        Kind kind = Kind::bookmark;
        Bytes bookmark;        // bookmark
        std::string container; // ubiquityContainer: read and kept, never resolved
        friend bool operator==(const Source&, const Source&) = default;
    };

    struct Record {
        Uuid id;
        Source source;
        std::string name;
        std::string path;
        std::string volumePath;
        Date addedAt;
        friend bool operator==(const Record&, const Record&) = default;

        std::string encoded() const;
        // A source with neither or both case keys is a DecodingError
        // "Invalid number of keys found, expected one.".
        [[nodiscard]] static Result<Record> decode(std::string_view json);
    };

    enum class Connection { connected, disconnected, invalid };

    struct Probe {
        std::vector<std::filesystem::path> made; // in creation order
        bool warnsSameVolume = false;
        // Removes the made directories, last first, each only when empty.
        void undo() const;
    };

    struct LocationError final : ErrorInfo {
        enum class Code { forbidden };
        Code code = Code::forbidden;
        // The sentence is written in the language of `strings` when the
        // error is made.
        static LocationError forbidden(const Strings& strings);
        std::string description() const override;

    private:
        std::string m_sentence;
    };

    struct Services {
        DefaultsStore& defaults;
        const Volumes& volumes;
        BackupDestination::Registry& registry;
        const Clock& clock;
    };

    // `account` is the drawer key manager's account; `drawer` the drawer
    // folder. A stored record that does not decode counts as none.
    // `strings` outlive the object. Without `writer` (its id could not be
    // read) the offsite backup is unavailable: it holds no folder, makes
    // no destination and refuses every folder.
    OffsiteBackup(Services services, const Strings& strings, const std::string& account, std::filesystem::path drawer,
                  std::optional<Uuid> writer);

    // The destination of the remembered folder; none without one. Never
    // fails: an unreachable folder still gives its destination, whose
    // availability answers no.
    std::shared_ptr<BackupDestination> destination();
    // Remembers a newly chosen folder in place of the previous one.
    [[nodiscard]] Status add(const std::filesystem::path& folder);
    // Forgets the folder, its ledger and its availability.
    void remove();
    // Whether `folder` can hold backups, leaving no trace but the
    // directories it reports. Any thread.
    [[nodiscard]] Result<Probe> probe(const std::filesystem::path& folder,
                                      const std::filesystem::path& container) const;
    void discardValidation();

    std::filesystem::path ledger(const Uuid& id) const;
    bool isAvailable() const { return m_writer.has_value(); }
    const std::optional<Record>& record() const { return m_record; }
    Connection connection() const { return m_connection; }
    const std::string& defaultsKey() const { return m_defaultsKey; }

    // Directories a probe made for a folder not yet accepted.
    std::vector<std::filesystem::path> validationDirectories;

    // The application's own data folder.
    static std::filesystem::path appContainer();
    static std::string displayName(const std::string& path, const std::string& volumePath);
    // Whether `url` is one of `folders` or lies inside one (links resolved).
    static bool isInside(const std::filesystem::path& url, const std::vector<std::filesystem::path>& folders);
    // Whether a file error means access was refused.
    static bool isDenied(const Error& error);

private:
    struct Authorization;
    struct Resolved {
        std::filesystem::path path;
        bool stale = false;
    };
    [[nodiscard]] Result<Resolved> resolve(const Record& record) const;
    [[nodiscard]] Result<Bytes> bookmark(const std::filesystem::path& folder) const;
    [[nodiscard]] Status save(const Record& record);
    std::shared_ptr<BackupDestination> makeDestination(bool judge);

    Services m_services;
    const Strings& m_strings;
    std::string m_defaultsKey;
    std::filesystem::path m_parent;
    std::filesystem::path m_drawer;
    std::optional<Uuid> m_writer;
    std::optional<Record> m_record;
    Connection m_connection = Connection::disconnected;
    std::map<Uuid, std::shared_ptr<Authorization>> m_authorizations;
};

} // namespace pelk
