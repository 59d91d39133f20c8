#pragma once

#include "app/App/ShellSlots.h"

#ifndef Q_MOC_RUN
#include "core/Platform/Uuid.h"
#endif

#include <QString>

#include <functional>
#include <memory>

namespace pelk {

class AppLock;
class Application;
class HUDAssembly;
class Keychain;
class PopOutController;
class ScratchpadController;
class Store;
class VaultSession;
enum class KeymapSection;

// The scratchpad and the pop-out as the shell makes and wires them: both
// live as long as the process, the scratchpad's hand-over goes through the
// app lock to the panel, and the panel's pop-out requests reach the
// pop-out. It is the shell's ShellScratchpad.
class ScratchpadAssembly final : public ShellScratchpad {
public:
    // What the panel does with handed-over text once the drawer is open.
    // Until the panel offers these, the hooks stay empty: a card hand-over
    // then ends after the unlock, and a scratch-card one reports failure.
    struct PanelHandOver {
        std::function<void(const QString& text, const Uuid& handOver, std::function<void()> refused)> keepInCard;
        std::function<void(const QString& text, std::function<void()> refused, std::function<void(bool)> done)>
            putInScratch;
    };

    struct Services {
        Keychain& keychain;
        Store& store;
        AppLock& lock;
        VaultSession& session;
        HUDAssembly& hud;
        std::function<void(KeymapSection)> openKeymap;
        PanelHandOver handOver;
    };

    // Everything in `application` and `services` outlives the assembly.
    ScratchpadAssembly(Application& application, Services services);
    ~ScratchpadAssembly() override;

    ScratchpadController& scratchpad() { return *m_scratchpad; }
    PopOutController& popOut() { return *m_popOut; }

    // The panel's report of hand-overs whose text landed in a card.
    void landed(const std::vector<Uuid>& handOvers);

    void show() override;
    bool saveNow() override;

private:
    std::unique_ptr<ScratchpadController> m_scratchpad;
    std::unique_ptr<PopOutController> m_popOut;
};

} // namespace pelk
