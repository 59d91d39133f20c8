#include "app/App/AppDelegate.h"
#include "app/App/Application.h"
#include "app/App/FolderAlert.h"
#include "app/App/QuitSignals.h"
#include "app/App/SingleInstance.h"
#include "app/Design/Widgets/AppIcon.h"
#include "app/Platform/AppPaths.h"
#include "app/Platform/CrashCapture.h"
#include "app/Platform/GuardedApplication.h"
#include "app/Platform/SessionPlatform.h"

#include "core/Platform/DerivationAhead.h"
#include "core/Platform/Linux/SecretServiceKeychain.h"
#include "core/Platform/Log.h"
#include "core/Vault/Vault.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSessionManager>
#include <QThreadPool>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// The launch's early work, begun before Qt starts: the keyring's connection
// made and the drawer's page key derived (a tenth of a second of PBKDF2)
// from the key it holds, which the drawer's first connection takes. Nothing
// is written, so a second pelk that leaves at the single-instance claim has
// changed nothing; an app lock that keeps the drawer shut drops the key.
// Joined when main returns, however it returns: a process runs its exit
// only once no thread of its own is still inside libsecret or the rounds.
// main calls the keyring off first, so that a keyring that does not answer
// holds the join up for no longer than the rounds.
std::optional<std::jthread> deriveAhead(const std::filesystem::path& drawer)
{
    const pelk::DerivationAhead::Ticket ticket = pelk::DerivationAhead::reserve();
    try {
        return std::jthread([drawer, ticket] {
            pelk::SecretServiceKeychain::connectAhead();
            pelk::SecretServiceKeychain keychain;
            pelk::Vault::deriveDatabaseKeyAhead(drawer, pelk::KeyManager(keychain), ticket);
        });
    } catch (const std::system_error&) {
        // Without a thread the first read makes the connection and the
        // drawer's connection derives its key.
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char* argv[])
{
    pelk::AppPaths paths = pelk::AppPaths::standard();

    // The folders first, then the crash capture, so that a crash anywhere
    // after this point leaves a record for the next launch.
    if (pelk::Status prepared = paths.prepare(); !prepared)
        return pelk::FolderAlert::show(argc, argv, paths, prepared.error());
    if (pelk::Status capturing = pelk::CrashCapture::install(paths.data); !capturing)
        pelk::logLine("crash reports are off — " + capturing.error().description());

    const std::optional<std::jthread> early = deriveAhead(paths.drawer);

    // pelk's platform goes to Qt on its command line, not through
    // QT_QPA_PLATFORM: the programs pelk starts (xdg-open and what it
    // opens) inherit the environment and must run on the user's platform.
    const pelk::SessionEnvironment session = pelk::SessionEnvironment::current();
    const auto platform = pelk::QtPlatformChoice::decide(session, pelk::xDisplayAnswers);
    pelk::QtArguments arguments(argc, argv, platform.arguments());
    std::optional<pelk::QtStartWatch> starting(std::in_place, session);
    pelk::GuardedApplication qt(arguments.count(), arguments.values());
    starting.reset();
    // Logged as Qt runs: the user's own -platform wins over the choice.
    if (const auto line = platform.logLine(QGuiApplication::platformName().toStdString()))
        pelk::logLine(*line);
    QApplication::setApplicationName(QStringLiteral("pelk"));
    QApplication::setDesktopFileName(QStringLiteral("pelk"));

    // One pelk per user: a second launch brings the first forward and
    // leaves before it touches the drawer.
    auto outcome = pelk::SingleInstance::Outcome::first;
    auto instance = pelk::SingleInstance::claim(QDBusConnection::sessionBus(), paths.data, outcome);
    if (outcome != pelk::SingleInstance::Outcome::first) {
        if (outcome == pelk::SingleInstance::Outcome::refused)
            pelk::logLine("pelk is already running");
        pelk::SecretServiceKeychain::callOff();
        return 0;
    }
    pelk::Application application(qt, std::move(paths));
    pelk::AppDelegate delegate(application, pelk::AppDelegate::desktopPlatform(application.strings()));
    QObject::connect(instance.get(), &pelk::SingleInstance::activated, &delegate, &pelk::AppDelegate::reopen);
    // Signals and the session manager's save request end the session:
    // unsaved work is stashed and nobody is asked.
    if (auto* signals = application.quitSignals())
        QObject::connect(signals, &pelk::QuitSignals::quitRequested, &delegate,
                         [&delegate] { delegate.systemQuit(pelk::QuitReason::logOut); });
    QObject::connect(&qt, &QGuiApplication::commitDataRequest, &delegate, [&delegate](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
        delegate.systemQuit(pelk::QuitReason::logOut);
    });
    // The task bar and window titles show it; the desktop's menu reads the
    // installed entry's icon of the same name. Drawn at seven sizes on the
    // event loop's first turn: after the launch, so the tray item and the
    // ready notice do not wait for it, or as soon as a dialog of the launch
    // waits for the user.
    QTimer::singleShot(0, &qt, [] { QApplication::setWindowIcon(pelk::AppIcon::icon()); });
    delegate.launch();
    const int code = QApplication::exec();
    // A quit that left the event loop without the delegate's clean-up (an
    // alert's Quit) saves the scratchpad while the keyring still answers.
    delegate.finishBeforeExit();
    // Nobody waits for a keyring answer any more: a call still waiting
    // (the early read over a keyring that does not answer) ends now rather
    // than holding the exit up.
    pelk::SecretServiceKeychain::callOff();
    // Work handed to Qt's pool (the sweep of stale copies) ends before the
    // process does.
    QThreadPool::globalInstance()->waitForDone();
    return code;
}
