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
#include "core/Platform/Linux/StartupHeap.h"
#include "core/Platform/Log.h"
#include "core/Vault/Vault.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSessionManager>
#include <QTimer>

#include <filesystem>
#include <system_error>
#include <thread>

int main(int argc, char* argv[])
{
    pelk::AppPaths paths = pelk::AppPaths::standard();
    // Before any thread starts, which would keep an arena of its own: the
    // launch's read of the drawer takes the heap grown ahead for it.
    std::error_code unsized;
    const std::uintmax_t drawerBytes = std::filesystem::file_size(paths.drawer / pelk::Vault::databaseName, unsized);
    const std::uintmax_t knownBytes = unsized ? 0 : drawerBytes;
    const pelk::StartupHeap::Advised heap = pelk::StartupHeap::prepare(pelk::StartupHeap::padFor(knownBytes));

    // The folders first, then the crash capture, so that a crash anywhere
    // after this point leaves a record for the next launch.
    if (pelk::Status prepared = paths.prepare(); !prepared)
        return pelk::FolderAlert::show(argc, argv, paths, prepared.error());
    if (pelk::Status capturing = pelk::CrashCapture::install(paths.data); !capturing)
        pelk::logLine("crash reports are off — " + capturing.error().description());

    // The keyring's connection is made while Qt starts, and the drawer's
    // page key derived (a tenth of a second of PBKDF2) from the key it
    // holds: the drawer's first connection takes it. Nothing is written, so
    // a second pelk that leaves at the single-instance claim below has
    // changed nothing; an app lock that keeps the drawer shut drops it.
    const pelk::DerivationAhead::Ticket derivation = pelk::DerivationAhead::reserve();
    try {
        std::thread([drawer = paths.drawer, derivation, heap, fill = pelk::StartupHeap::fillFor(knownBytes)] {
            pelk::SecretServiceKeychain::connectAhead();
            pelk::SecretServiceKeychain keychain;
            // While the rounds hold this core, another backs the heap that
            // the drawer's read fills once they are done.
            pelk::Vault::deriveDatabaseKeyAhead(drawer, pelk::KeyManager(keychain), derivation, [heap, fill] {
                try {
                    std::thread([heap, fill] { pelk::StartupHeap::populate(heap, fill); }).detach();
                } catch (const std::system_error&) {
                    // The read meets the faults instead.
                }
            });
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the first read makes the connection and the
        // drawer's connection derives its key.
    }

    // Read by Qt when the application is made, so set before.
    const auto platform = pelk::QtPlatformChoice::decide(pelk::SessionEnvironment::current(), pelk::xDisplayAnswers);
    if (platform.platform)
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform.platform));
    if (platform.worthLogging)
        pelk::logLine(platform.reason);
    pelk::GuardedApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelk"));
    QApplication::setDesktopFileName(QStringLiteral("pelk"));

    // One pelk per user: a second launch brings the first forward and
    // leaves before it touches the drawer.
    auto outcome = pelk::SingleInstance::Outcome::first;
    auto instance = pelk::SingleInstance::claim(QDBusConnection::sessionBus(), paths.data, outcome);
    if (outcome != pelk::SingleInstance::Outcome::first) {
        if (outcome == pelk::SingleInstance::Outcome::refused)
            pelk::logLine("pelk is already running");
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
    return QApplication::exec();
}
