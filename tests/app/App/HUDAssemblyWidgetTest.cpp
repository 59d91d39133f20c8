#include "app/App/HUDAssembly.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/Roles/PanelPresenter.h"

#include "app/App/Application.h"
#include "app/Design/PreviewPresenter.h"
#include "app/HUD/BandView.h"
#include "app/HUD/HUDContext.h"
#include "app/HUD/HUDPanel.h"
#include "app/HUD/HUDRootView.h"
#include "app/HUD/LockScreenView.h"
#include "app/Model/PlaintextClipboard.h"
#include "app/Model/Store.h"
#include "app/Model/VaultSession.h"
#include "app/Platform/Linux/RecentFolderScanIndex.h"
#include "app/Platform/LoginItem.h"
#include "app/Services/AppLock.h"
#include "app/Services/AttachmentActivities.h"
#include "app/Services/DragOutContext.h"
#include "app/Services/DragOutStarter.h"
#include "app/Services/Onboarding.h"
#include "app/Services/PreviewBridge.h"
#include "app/Services/RecentFiles.h"
#include "app/Services/RecentFolderAccess.h"

#include "tests/app/support/AggregateMembers.h"
#include "tests/doubles/ManualClock.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"
#include "tests/doubles/app/ManualSessionEvents.h"
#include "tests/doubles/app/MemoryLoginItemService.h"
#include "tests/doubles/app/ScriptedAuthenticator.h"

#include "core/Platform/Time.h"
#include "core/Vault/KeyManager.h"
#include "core/Database/SourceConnections.h"
#include "core/Vault/VaultSchema.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <type_traits>

namespace hudAssemblyWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Meets the session's need for a clipboard while leaving the desktop's own untouched.
class NoClipboard final : public PlaintextClipboard {
public:
    void releaseFile() override { }
    void purgeText() override { }
};

// A hook is unset when it is a null pointer or an empty function; values
// (the blur stand-in) are not hooks.
template <class Member> bool unsetHook(const Member& member)
{
    // Just the branch that suits the member's type is compiled. std::function converts to bool
    // explicitly, which is_constructible_v accepts and is_convertible_v would not. A number
    // converts as well, so a zero would count as unset, while a struct without such a conversion
    // falls through to false.
    if constexpr (std::is_pointer_v<Member>)
        return member == nullptr;
    else if constexpr (std::is_constructible_v<bool, const Member&>)
        return !static_cast<bool>(member);
    else
        return false;
}

// The application's own services over a fresh folder, with the desktop's
// password prompt, login-item store and session events replaced; the lock
// made as `start` says.
struct AssemblyFixture {
    explicit AssemblyFixture(AppLock::Start lockStart = AppLock::Start::session) : start(lockStart) { }

    // Has to stand before lock, which is built from it: members are initialised in declaration
    // order, whatever the constructor's list says.
    AppLock::Start start;
    TempDir dir;
    // The cast yields null unless the running application is a QApplication, and the dereference
    // relies on it being one, so the test program must have created it before any fixture is
    // built.
    Application application{*qobject_cast<QApplication*>(QCoreApplication::instance()),
                            AppPaths::under(dir.path() / "data", dir.path() / "config", dir.path() / "cache")};
    // The lambda runs at this point of the construction, so the folders are prepared before the
    // members below are built on their paths. A fatal assertion cannot be used in an initialiser,
    // so the result is kept and each test asserts it first.
    bool prepared = [this] { return application.paths().prepare().ok(); }();
    MemoryKeychain keychain;
    SourceConnections::Registry connections;
    AttachmentActivities activities{application.mainQueue(), SystemClock::shared(), application.strings()};
    DragOutStarter starter;
    DragOutContext dragOut{application.mainQueue(), activities, starter};
    Store store{SystemClock::shared(), application.strings(), application.mainQueue(), &activities,
                ThumbnailCache::Factory()};
    NoClipboard clipboard;
    ManualSessionEvents events;
    // The directory and the temporary root come from the application's paths and the keys from the
    // memory keychain, which keeps the session apart from the user's own drawer and keyring.
    VaultSession session{VaultSession::Drawer{.directory = application.paths().drawer,
                                              .keys = KeyManager(keychain),
                                              .schema = VaultSchema::Plan::current(systemClock()),
                                              .connections = connections,
                                              .temporaryRoot = application.paths().temporaryRoot},
                         SystemClock::shared(),
                         application.strings(),
                         store,
                         clipboard,
                         events,
                         &activities};
    ScriptedAuthenticator authenticator;
    AppLock lock{session, application.preferences(), application.strings(), authenticator, application.mainQueue(), {},
                 start};
    MemoryLoginItemService loginService;
    LoginItem loginItem{loginService, application.mainQueue()};
    Onboarding onboarding{application.preferences(), loginItem};
    PreviewBridge preview{[] { return nullptr; }};
    RecentFolderAccess folders{application.defaults(), application.securityScopes(), application.strings()};
    RecentFolderScanIndex index{application.mainQueue(), dir.path() / "recently-used.xbel"};
    RecentFiles recentFiles{application.preferences(), folders, index, application.mainQueue(), SystemClock::shared(),
                            application.paths()};
    // Declared last so that it is built after the services passed to it and destroyed before them.
    HUDAssembly assembly{application,
                         HUDAssembly::Services{store, lock, session, events, onboarding, preview, activities, dragOut,
                                               recentFiles, loginItem, [] { return false; }}};
};

} // namespace

TEST(HUDAssemblyTest, EveryHookOfThePanelsContextIsWired)
{
    AssemblyFixture f;
    ASSERT_TRUE(f.prepared);
    QWidget* content = f.assembly.panel().content();
    ASSERT_NE(content, nullptr);
    auto* root = qobject_cast<HUDRootView*>(content);
    // The content may be the root view itself or a widget around it, and findChild looks only
    // below the content, so both cases are tried.
    if (!root)
        root = content->findChild<HUDRootView*>();
    ASSERT_NE(root, nullptr);
    HUDContext context = root->context();
    // The members are visited without being listed here, so a hook added to HUDContext is checked
    // as well. They carry no names at this point, hence the position in the message.
    aggregate::forEachMember(context, [](const auto& member, std::size_t index) {
        EXPECT_FALSE(unsetHook(member)) << "HUDContext member " << index << " (counting from 0) is unset";
    });
}

// A box of pelk's that asks (a restore's question) holds every other window
// of pelk's. The hot key, the tray's "Open pelk" and another start bring
// that box up with the keyboard rather than show a panel that takes no key;
// once it is answered, they open the panel again.
TEST(HUDAssemblyTest, WhileABoxAsksTheHotKeyAndTheTrayBringItUpInPlaceOfThePanel)
{
    AssemblyFixture f;
    ASSERT_TRUE(f.prepared);
    QWidget elsewhere;
    elsewhere.show();
    QMessageBox box(QMessageBox::Question, QStringLiteral("pelk"), QStringLiteral("Replace your cards?"));
    // The modality has to be set before show(), as Qt does not apply a change to a visible window.
    // show() is used and not exec(), which would hold the test until the box was answered.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    // Asks for the keyboard to go to another window before each attempt. Otherwise the box could
    // still be active from before, and the waits below would pass though nothing had brought it
    // up.
    const auto turnAway = [&] {
        elsewhere.activateWindow();
        QApplication::processEvents();
    };

    turnAway();
    f.assembly.controller().presenter().toggleFromHotKey();
    QApplication::processEvents();
    EXPECT_FALSE(f.assembly.isShown());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&box, 2000)) << "the hot key did not bring the box up";

    turnAway();
    f.assembly.showSearch(false);
    QApplication::processEvents();
    EXPECT_FALSE(f.assembly.isShown());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&box, 2000)) << "the tray did not bring the box up";

    // Hiding the box ends its modality as an answer would, so the same call that brought the box
    // up now shows the panel.
    box.hide();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    f.assembly.showSearch(false);
    QApplication::processEvents();
    EXPECT_TRUE(f.assembly.isShown());
    f.assembly.dismiss(false, false);
}

// While the launch's opening of the drawer has not landed, the hot key and
// the tray's "Open pelk" show the panel saying what the opening waits for,
// as the tray's tooltip does, never "Locked": there is no app lock, and a
// click on the sentence asks for no password. Once the opening lands, the
// lock screen is the app lock's again (here a drawer that stayed shut).
TEST(HUDAssemblyTest, WhileTheLaunchsOpeningWaitsThePanelSaysWhatItWaitsFor)
{
    AssemblyFixture f(AppLock::Start::opening);
    ASSERT_TRUE(f.prepared);
    const Strings& strings = f.application.strings();
    QWidget* content = f.assembly.panel().content();
    ASSERT_NE(content, nullptr);
    // Looks both views up on each call and is false while either is absent, so qWaitFor can poll
    // it before the views exist and still find them later. Title and sentence must match together.
    const auto says = [content](const QString& title, const QString& sentence) {
        auto* band = content->findChild<BandView*>();
        auto* lock = content->findChild<LockScreenView*>();
        return band && lock && band->model().title == title && lock->current().sentence == sentence;
    };
    // The names go into SCOPED_TRACE, so that a failure inside the shared loop bodies tells which
    // way of opening it came from.
    const struct {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        {"the hot key", [&f] { f.assembly.controller().presenter().toggleFromHotKey(); }},
        {"the tray's Open pelk", [&f] { f.assembly.showSearch(false); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.assembly.isShown(); }, 2000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return says(strings.say("drawerOpeningTitle"), strings.say("drawerOpening")); }, 2000))
            << "the panel does not say the drawer is being opened";
        EXPECT_FALSE(says(strings.say("lockedTitle"), strings.say("lockedBody")));
        // The next way has to start from a hidden panel, so the loop waits until the dismissal has
        // taken effect.
        f.assembly.dismiss(false, false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.assembly.isShown(); }, 2000));
    }

    // The opening still has not landed; from here on the panel lays the wait to the keyring, and
    // both ways of opening must show the new text.
    f.assembly.controller().keyringNotAnswering();
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.open();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return says(strings.say("keyringWaitTitle"), strings.say("keyringNotAnswering")); }, 2000))
            << "the panel does not say pelk waits for the keyring";
        auto* lock = content->findChild<LockScreenView*>();
        ASSERT_NE(lock, nullptr);
        // Clicks the middle of the sentence, given in the lock view's own coordinates. The
        // scripted authenticator keeps the requests it gets, so an empty list shows that no
        // password was asked for.
        QTest::mouseClick(lock, Qt::LeftButton, {}, lock->sentenceRect().center());
        QApplication::processEvents();
        EXPECT_TRUE(f.authenticator.requests.empty()) << "a password was asked for";
        // The panel stays open after the last way, because the step after the loop watches its
        // text change. way is a reference into the array, so its address tells the last element:
        // of the two, index 0 is dismissed and index 1 is not.
        if (&way != &ways[std::size(ways) - 1]) {
            f.assembly.dismiss(false, false);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !f.assembly.isShown(); }, 2000));
        }
    }

    // Nothing reopens the panel here: the one left on screen by the loop must replace its own
    // text.
    f.lock.openingLanded();
    EXPECT_TRUE(QTest::qWaitFor([&] { return says(strings.say("lockedTitle"), strings.say("lockedBody")); }, 2000))
        << "the wait stayed after the opening landed";
    f.assembly.dismiss(false, false);
}

} // namespace hudAssemblyWidgetTest
