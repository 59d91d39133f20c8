#pragma once

#include "app/Services/Backup/BackupDialogs.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pelk::test {

// The flows' dialogs without a display: every alert, panel, password
// question and sheet is recorded, and answered from a script (a function
// or a queue). An alert with nothing scripted answers -1, as a closed one.
class ScriptedBackupDialogs final : public BackupDialogs {
public:
    struct SheetRecord {
        QString title;
        QString detail;
        bool cancellable = false;
        std::optional<double> shownAfter;
        bool dismissed = false;
        // Reported from the job's thread.
        std::mutex mutex;
        std::vector<std::pair<std::int64_t, std::int64_t>> progress;
        std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
        // Set by the sheet's owner; run by `pressCancel`.
        std::function<void()> onCancel;

        // The user presses Cancel: the flag, then the owner's handler, as
        // the real sheet does. Main thread.
        void pressCancel()
        {
            cancelled->store(true);
            if (auto handler = onCancel)
                handler();
        }
    };

    class ScriptedSheet final : public Sheet {
    public:
        explicit ScriptedSheet(std::shared_ptr<SheetRecord> record) : m_record(std::move(record)) { }
        void showAfter(double seconds) override { m_record->shownAfter = seconds; }
        void dismiss() override { m_record->dismissed = true; }
        bool isCancelled() const override { return m_record->cancelled->load(); }
        std::function<bool()> cancelledTest() const override
        {
            return [flag = m_record->cancelled] { return flag->load(); };
        }
        void progress(std::int64_t done, std::int64_t total) override
        {
            std::lock_guard lock(m_record->mutex);
            m_record->progress.emplace_back(done, total);
        }
        void setOnCancel(std::function<void()> handler) override { m_record->onCancel = std::move(handler); }

    private:
        std::shared_ptr<SheetRecord> m_record;
    };

    // --- Script

    // Answers an alert; when unset, `buttons` is used.
    std::function<Answer(const Alert&)> answer;
    std::deque<int> buttons;
    std::deque<std::optional<std::string>> passwords;
    std::deque<std::optional<std::filesystem::path>> openAnswers;
    std::deque<std::optional<std::filesystem::path>> saveAnswers;
    // Runs while an alert is open (to lock the drawer under it, say).
    std::function<void(const Alert&)> whileOpen;
    // Runs when a sheet is made (to press its Cancel, say).
    std::function<void(SheetRecord&)> onSheet;

    // --- Record

    std::vector<Alert> alerts;
    std::vector<Answer> answers;
    std::vector<std::pair<QString, QString>> passwordQuestions;
    std::vector<bool> passwordConfirming;
    std::vector<OpenPanel> opens;
    std::vector<SavePanel> saves;
    std::vector<std::shared_ptr<SheetRecord>> sheets;
    int activations = 0;

    Answer alert(const Alert& shown) override
    {
        alerts.push_back(shown);
        if (whileOpen)
            whileOpen(shown);
        Answer given;
        if (answer) {
            given = answer(shown);
        } else if (!buttons.empty()) {
            given.button = buttons.front();
            given.popUpRow = shown.popUp ? shown.popUpSelected : -1;
            buttons.pop_front();
        }
        answers.push_back(given);
        return given;
    }
    std::optional<std::string> askPassword(const QString& title, const QString& message, bool confirming) override
    {
        passwordQuestions.emplace_back(title, message);
        passwordConfirming.push_back(confirming);
        if (passwords.empty())
            return std::nullopt;
        auto given = passwords.front();
        passwords.pop_front();
        return given;
    }
    std::optional<std::filesystem::path> open(const OpenPanel& panel) override
    {
        opens.push_back(panel);
        return pop(openAnswers);
    }
    std::optional<std::filesystem::path> save(const SavePanel& panel) override
    {
        saves.push_back(panel);
        return pop(saveAnswers);
    }
    std::shared_ptr<Sheet> makeSheet(const QString& title, const QString& detail, bool cancellable) override
    {
        auto record = std::make_shared<SheetRecord>();
        record->title = title;
        record->detail = detail;
        record->cancellable = cancellable;
        sheets.push_back(record);
        if (onSheet)
            onSheet(*record);
        return std::make_shared<ScriptedSheet>(record);
    }
    void activate() override { ++activations; }

    // The titles of the alerts shown so far, in order.
    QStringList titles() const
    {
        QStringList shown;
        for (const auto& a : alerts)
            shown << a.title;
        return shown;
    }

private:
    static std::optional<std::filesystem::path> pop(std::deque<std::optional<std::filesystem::path>>& queue)
    {
        if (queue.empty())
            return std::nullopt;
        auto given = queue.front();
        queue.pop_front();
        return given;
    }
};

} // namespace pelk::test
