/*
 * Builds the scratchpad and pop-out controllers from the application's services and wires them to
 * the lock and the panel's list. Text leaving the scratchpad goes through the lock before a
 * hand-over receives it, while a pop-out request from the list goes straight to the pop-out
 * controller. The remaining methods forward to the scratchpad.
 */
#include "app/App/ScratchpadAssembly.h"

#include "app/App/Application.h"
#include "app/App/HUDAssembly.h"
#include "app/HUD/Roles/HUDController.h"
#include "app/HUD/Roles/ListController.h"
#include "app/Model/VaultSession.h"
#include "app/Platform/WindowFocus.h"
#include "app/Scratchpad/PopOutController.h"
#include "app/Scratchpad/ScratchpadController.h"
#include "app/Scratchpad/ScratchpadFile.h"
#include "app/Services/AppLock.h"
#include "app/Services/Keymap.h"

#include "core/Vault/KeyManager.h"

#include <QPointer>

#include <unistd.h>

namespace pelk {

ScratchpadAssembly::ScratchpadAssembly(Application& application, Services services)
{
    MainQueue& queue = application.mainQueue();
    WindowFocus& focus = services.hud.focus();
    m_scratchpad = std::make_unique<ScratchpadController>(
        ScratchpadFile::live(services.keychain, application.paths().drawer, std::string(KeyManager::defaultAccount)),
        application.preferences(),
        ScratchpadController::Environment{queue,
                                          application.strings(),
                                          services.hud.hotKeyRegistry(),
                                          application.clipboard(),
                                          application.keyboardLayouts(),
                                          focus,
                                          application.appearance(),
                                          {}});
    m_popOut = std::make_unique<PopOutController>(
        services.store, services.lock, services.session, application.preferences(),
        PopOutController::Environment{queue, application.strings(), application.clipboard(),
                                      application.keyboardLayouts(), focus, application.appearance()});

    m_scratchpad->setOnOpenKeymap(services.openKeymap);
    m_popOut->setOnOpenKeymap(services.openKeymap);

    // Both hand-overs open the drawer first; a refused unlock lets the
    // scratchpad take the keyboard back.
    AppLock& lock = services.lock;
    // The lock is captured by reference and has to outlive this callback; the hand-over function
    // is copied, as the services parameter ends with the constructor.
    m_scratchpad->setKeepInCard([&lock, keep = services.handOver.keepInCard](const QString& text, const Uuid& id,
                                                                             std::function<void()> regain) {
        // The text is captured by value because the answer may come after the caller has returned.
        // On a refusal, or with no hand-over set, the text is not passed on.
        lock.unlock(regain, [keep, text, id, regain](bool unlocked) {
            if (unlocked && keep)
                keep(text, id, regain);
        });
    });
    m_scratchpad->setPutInScratch([&lock, put = services.handOver.putInScratch](const QString& text,
                                                                                std::function<void()> regain,
                                                                                std::function<void(bool)> done) {
        // Unlike the card hand-over, this one reports back: a refusal or an unset function gives
        // done(false), otherwise the hand-over receives done along with the text.
        lock.unlock(regain, [put, text, regain, done](bool unlocked) {
            if (unlocked && put)
                put(text, regain, done);
            else
                done(false);
        });
    });

    // The panel asks for a pop-out of its selected field; the window in
    // front before the panel opened gets the keyboard back when it closes.
    QPointer<QObject> guard = m_popOut.get();
    // The list keeps its callback beyond this constructor, so the guard tells whether the
    // controller still lives; the typed pointer is used only after that check.
    PopOutController* popOut = m_popOut.get();
    services.hud.controller().list().setOnPopOut(
        [guard, popOut, &focus](const Uuid& cardID,
                                const Uuid& fieldID) -> std::optional<ListController::PopOutRefusal> {
            if (!guard)
                return ListController::PopOutRefusal::missing;
            std::optional<std::uint64_t> front = focus.activeWindow();
            // A front window of this same process is not remembered, so show then gets an empty
            // value instead of a window to return to.
            if (front && focus.windowPid(*front) == std::uint32_t(::getpid()))
                front.reset();
            // A result that tests true counts as a failure here, and the list is told missing
            // whatever the result holds; the empty return below means no refusal.
            if (popOut->show(cardID, fieldID, front))
                return ListController::PopOutRefusal::missing;
            return std::nullopt;
        });
}

ScratchpadAssembly::~ScratchpadAssembly() = default;

void ScratchpadAssembly::landed(const std::vector<Uuid>& handOvers) { m_scratchpad->landed(handOvers); }

void ScratchpadAssembly::show() { m_scratchpad->show(); }

bool ScratchpadAssembly::saveNow() { return m_scratchpad->saveNow(); }

} // namespace pelk
