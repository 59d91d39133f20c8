#pragma once

#include "app/Model/OffMain.h"
#include "app/Services/Backup/BackupDialogs.h"

#include "core/Model/BackupError.h"
#include "core/Model/SecurityScopedAccess.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace pelk {

// A long job the user started by hand, run off the main thread under the
// progress sheet: the main thread keeps handling events, the sheet shows
// after 0.4 s, and Cancel (or `calledOff`) walks away from the job, whose
// late value goes to `abandoned`. Only one wait runs at a time through one
// ProgressWait: events handled during a wait cannot start a second one. The
// composition root owns the one every flow shares and hands it to them, so
// this holds one wait at a time in the process. Main thread only.
class ProgressWait {
public:
    static constexpr double showDelay = 0.4;

    // The folder a wait holds is held through `scopes`, which outlives the
    // object.
    explicit ProgressWait(SecurityScopeRegistry& scopes) : m_scopes(scopes) {}

    bool isWaiting() const { return m_waiting; }

    template <class T>
    Result<T> waiting(BackupDialogs& dialogs, const QString& title, const QString& detail,
                      const std::optional<std::filesystem::path>& holding, std::function<bool()> calledOff,
                      typename OffMain<T>::Abandoned abandoned, std::function<Result<T>()> job)
    {
        if (m_waiting)
            return BackupError::cancelled();
        m_waiting = true;
        auto sheet = dialogs.makeSheet(title, detail, true);
        sheet->showAfter(showDelay);
        // Shared by the job and the abandon step: the folder stays reachable
        // until both are done with it.
        std::shared_ptr<const SecurityScopedAccess> lease;
        if (holding)
            lease = m_scopes.start(*holding);
        const auto cancelled = sheet->cancelledTest();
        typename OffMain<T>::Abandoned late;
        if (abandoned)
            late = [lease, abandoned](auto&&... value) { abandoned(std::forward<decltype(value)>(value)...); };
        auto result = OffMain<T>::run(
            [cancelled, calledOff] { return cancelled() || (calledOff && calledOff()); }, std::move(late),
            [lease, job = std::move(job)] { return job(); });
        sheet->dismiss();
        m_waiting = false;
        return result;
    }

private:
    SecurityScopeRegistry& m_scopes;
    bool m_waiting = false;
};

} // namespace pelk
