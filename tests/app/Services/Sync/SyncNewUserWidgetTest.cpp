/*
 * Runs the dialogs for turning sync on with real Qt widgets, answered by a timer that plays the
 * user. A test lines up its steps first, then calls the service, whose modal dialogs run their own
 * event loops in which the timer keeps firing. Work off the main thread comes back through the
 * manual queue, so tests drain that until the outcome they expect is there.
 */
#include "tests/app/Services/Sync/SyncServiceFixture.h"

#include "app/Design/Strings.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <deque>

namespace pelk::syncNewUserWidgetTest {
namespace {

using namespace test;
using Kind = SyncService::State::Kind;

// Answers the application's modal dialogs in order, as a user would: each
// step gets the dialog now up and returns false until it has handled it.
class ModalScript {
public:
    using Step = std::function<bool(QWidget*)>;
    explicit ModalScript(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        // Fires inside the modal dialog's own event loop. That is how a step can answer while the
        // call that opened the dialog is still blocked.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || m_steps.empty())
                return;
            // Logged at each tick, so a dialog that its step does not accept would appear again. A
            // list with each class once shows that every step fitted at first sight.
            seen << modal->metaObject()->className();
            // The step is removed only after it has returned, since the function being run lives
            // in the queue.
            if (m_steps.front()(modal))
                m_steps.pop_front();
        });
        m_timer.start(20);
    }
    bool finished() const { return m_steps.empty(); }
    QStringList seen;

private:
    std::deque<Step> m_steps;
    QTimer m_timer;
};

ModalScript::Step chooseFolder(std::filesystem::path folder)
{
    return [folder](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return false;
        dialog->setDirectory(QString::fromStdString(folder.string()));
        // accept() is protected in QFileDialog but public in QDialog. Calling through the base
        // class still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
        return true;
    };
}

ModalScript::Step typePassword(QString password)
{
    return [password](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (!dialog)
            return false;
        dialog->setTextValue(password);
        dialog->accept();
        return true;
    };
}

// The list is filled while the script runs, so it must outlive the step. Each alert appends two
// entries, its text and then its informative text.
ModalScript::Step readAlert(QStringList* texts)
{
    return [texts](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        *texts << box->text() << box->informativeText();
        box->accept();
        return true;
    };
}

class SyncNewUserWidgetTest : public ::testing::Test {
protected:
    const Strings strings{AppLanguage::english};
    // Puts the real dialogs in place of the fixture's scripted answers, so that the widgets
    // themselves are tested.
    void SetUp() override { a.service->callbacks() = SyncService::defaultCallbacks(strings); }

    QStringList texts()
    {
        QStringList texts;
        for (const auto& entry : a.service->events().entries())
            texts << entry.text;
        return texts;
    }

    // The device is built from the members above it, so they are declared first and outlive it.
    ManualMainQueue queue;
    FakeVolumes volumes;
    SyncReads reads;
    Dialogs unused;
    ServiceDevice a{"Mac A", queue, volumes, reads, unused};
    TempDir chosen;
};

TEST_F(SyncNewUserWidgetTest, TurningSyncOnWithAnEmptyFolder)
{
    ModalScript script({chooseFolder(chosen.path()), typePassword("backup password")});
    a.service->enableInteractively();
    // The folder is read off the main thread; the rest follows its answer.
    ASSERT_TRUE(drainUntil(queue, [&] { return a.service->record().has_value(); }));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(script.seen, (QStringList{"QFileDialog", "QInputDialog"}));
    ASSERT_TRUE(a.service->record().has_value());
    EXPECT_EQ(a.service->record()->path, QString::fromStdString(chosen.path().string()));
    EXPECT_EQ(texts().filter("started group").size(), 1);
    ASSERT_TRUE(drainUntil(queue, [&] { return a.service->state().kind == Kind::idle; }));
}

TEST_F(SyncNewUserWidgetTest, EachRefusalIsOneAlertUnderTheSyncTitle)
{
    QStringList alert;
    ModalScript script({chooseFolder(chosen.path()), typePassword("another password"), readAlert(&alert)});
    a.service->enableInteractively();
    // Waits for the script and not for a record, because a refused password leaves none.
    ASSERT_TRUE(drainUntil(queue, [&] { return script.finished(); }));
    EXPECT_EQ(alert, (QStringList{strings.say("syncSection"), strings.say("syncNotBackupPassword")}));
    EXPECT_FALSE(a.service->record().has_value());

    QStringList second;
    // Without a ready backup the refusal comes before any folder or password is asked for, and
    // within the call itself, so the queue needs no draining.
    a.backup.ready = false;
    ModalScript refusal({readAlert(&second)});
    a.service->enableInteractively();
    EXPECT_TRUE(refusal.finished());
    EXPECT_EQ(second, (QStringList{strings.say("syncSection"), strings.say("syncNeedsBackup")}));
}

} // namespace
} // namespace pelk::syncNewUserWidgetTest
