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
    explicit ProgressWait(SecurityScopeRegistry& scopes) : m_scopes(scopes) { }

    bool isWaiting() const { return m_waiting; }

    // `then` gets the result on `main` and the caller goes on at once; a
    // second wait while one runs is answered cancelled at once.
    template <class T>
    void begin(MainQueue& main, BackupDialogs& dialogs, const QString& title, const QString& detail,
               const std::optional<std::filesystem::path>& holding, std::function<bool()> calledOff,
               typename OffMain<T>::Abandoned abandoned, std::function<Result<T>()> job,
               std::function<void(Result<T>)> then)
    {
        if (m_waiting)
            return then(BackupError::cancelled());
        m_waiting = true;
        auto sheet = dialogs.makeSheet(title, detail, true);
        sheet->showAfter(showDelay);
        auto lease = hold(holding);
        const auto cancelled = sheet->cancelledTest();
        OffMain<T>::start(
            main, [cancelled, calledOff] { return cancelled() || (calledOff && calledOff()); },
            late<T>(lease, std::move(abandoned)), [lease, job = std::move(job)] { return job(); },
            [this, sheet, then = std::move(then)](Result<T> result) {
                sheet->dismiss();
                m_waiting = false;
                then(std::move(result));
            });
    }

private:
    // Shared by the job and the abandon step: the folder stays reachable
    // until both are done with it.
    std::shared_ptr<const SecurityScopedAccess> hold(const std::optional<std::filesystem::path>& holding)
    {
        if (!holding)
            return nullptr;
        return m_scopes.start(*holding);
    }
    template <class T>
    static typename OffMain<T>::Abandoned late(std::shared_ptr<const SecurityScopedAccess> lease,
                                               typename OffMain<T>::Abandoned abandoned)
    {
        if (!abandoned)
            return {};
        return [lease, abandoned](auto&&... value) { abandoned(std::forward<decltype(value)>(value)...); };
    }

    SecurityScopeRegistry& m_scopes;
    bool m_waiting = false;
};

} // namespace pelk
