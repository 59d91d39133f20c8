#pragma once

#include "app/HUD/State/ShortcutChord.h"
#include "app/Platform/KeyPress.h"

#ifndef Q_MOC_RUN
#include "app/Scratchpad/FooterMessage.h"
#include "app/Model/CardList.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/Uuid.h"
#endif

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pelk {

class AppLock;
class ClipboardService;
class DesktopAppearance;
class FloatingEditor;
class KeyboardLayouts;
class LockSession;
class PopOutModel;
class PopOutRootView;
class Preferences;
class ScratchpadPanel;
class Store;
class Strings;
class WindowFocus;
struct StashCard;
struct StashField;
enum class KeymapSection;

// The pop-out: one field of one card, read-only, in a floating window in
// front of other applications. It follows the store while the drawer is
// open, and closes when the card or field goes, when the field turns
// sensitive, or on a lock by hand or a walk-away (an idle lock leaves it).
// Main thread only.
class PopOutController final : public QObject {
    Q_OBJECT
public:
    enum class Refusal { missing, sensitive };

    struct Environment {
        MainQueue& queue;
        const Strings& strings;
        ClipboardService& clipboard;
        const KeyboardLayouts& layouts;
        WindowFocus& focus;
        const DesktopAppearance& appearance;
    };

    // `session` is the drawer the lock guards; all outlive the controller.
    PopOutController(Store& store, AppLock& lock, const LockSession& session, Preferences& preferences,
                     Environment environment, QObject* parent = nullptr);
    ~PopOutController() override;

    void setOnOpenKeymap(std::function<void(KeymapSection)> hook) { m_onOpenKeymap = std::move(hook); }

    // Shows the field; a refusal changes nothing. `returningTo` is the window
    // that gets the keyboard back when the pop-out closes.
    std::optional<Refusal> show(const Uuid& cardID, const Uuid& fieldID, std::optional<std::uint64_t> returningTo);
    void close(bool restoringFocus);

    bool handleKeyEquivalent(const KeyPress& press);
    void perform(const ShortcutChord& chord);
    void copyAll();
    void togglePinned();
    void flash(const QString& message, double seconds);
    void applyScale();
    void applyMinimum();

    ScratchpadPanel& panel() const { return *m_panel; }
    FloatingEditor& editor() const { return *m_editor; }
    PopOutModel& model() const { return *m_model; }
    PopOutRootView& rootView() const { return *m_root; }
    bool isPinned() const { return m_pinned; }
    bool isOpen() const { return m_shown.has_value(); }

private:
    struct Shown {
        Uuid cardID;
        Uuid fieldID;
    };

    void present(const StashCard& card, const StashField& field, bool keepingScroll);
    void follow(const CardList& cards);
    void applyTheme();
    void applyTextMetrics();

    Store& m_store;
    AppLock& m_lock;
    const LockSession& m_session;
    Preferences& m_preferences;
    Environment m_env;
    std::function<void(KeymapSection)> m_onOpenKeymap;

    std::unique_ptr<ScratchpadPanel> m_panel;
    PopOutModel* m_model = nullptr;
    FloatingEditor* m_editor = nullptr;
    PopOutRootView* m_root = nullptr;
    std::unique_ptr<FooterMessage> m_footer;
    std::optional<Shown> m_shown;
    std::optional<std::uint64_t> m_previousWindow;
    bool m_pinned = false;
};

} // namespace pelk
