#pragma once

#include "app/HUD/State/ShortcutChord.h"
#include "app/Platform/KeyPress.h"
#include "app/Scratchpad/HandOverLedger.h"
#include "app/Scratchpad/ScratchpadFile.h"

#ifndef Q_MOC_RUN
#include "app/Scratchpad/FooterMessage.h"
#include "core/Platform/MainQueue.h"
#include "core/Platform/SerialQueue.h"
#include "core/Platform/Uuid.h"
#endif

#include <QObject>
#include <QPointer>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QPlainTextEdit;

namespace pelk {

class ClipboardService;
class FloatingEditor;
class DesktopAppearance;
class ShortcutHotKey;
class HotKeyRegistry;
class KeyboardLayouts;
class Preferences;
class ScratchpadModel;
class ScratchpadPanel;
class ScratchpadRootView;
class Strings;
class WindowFocus;
enum class KeymapSection;

// The scratchpad: a floating window with a plain-text editor whose text and
// caret live in the sealed scratchpad file. It saves 0.5 s after the last
// change (sealing and writing on a worker, so typing never waits for the
// disk), has a global hot key of its own, and hands selected text to the
// panel, removing it once it has landed in a card and only where it still
// stands unchanged. Main thread only.
class ScratchpadController final : public QObject {
    Q_OBJECT
public:
    struct Environment {
        MainQueue& queue;
        const Strings& strings;
        HotKeyRegistry& hotKeys;
        ClipboardService& clipboard;
        // The ASCII-capable layout's letters for non-Latin keyboards.
        const KeyboardLayouts& layouts;
        // The window in front before showing gets the keyboard back; a
        // desktop that tells no windows answers none.
        WindowFocus& focus;
        // The desktop's scheme, which the theme `system` follows.
        const DesktopAppearance& appearance;
        // One line without the "pelk: " prefix; the default writes the log,
        // keys named as this desktop names them.
        std::function<void(std::string_view)> log;
    };

    using Regain = std::function<void()>;
    using KeepInCard = std::function<void(const QString& text, const Uuid& handOver, Regain regain)>;
    using PutInScratch = std::function<void(const QString& text, Regain regain, std::function<void(bool)> done)>;
    using OpenKeymap = std::function<void(KeymapSection)>;

    struct Target {
        QString text;
        std::vector<HandOverLedger::Piece> pieces;
    };

    static constexpr double saveDelay = 0.5;
    static constexpr double clearWindow = 3;
    static constexpr double regainDelay = 1;

    ScratchpadController(ScratchpadFile file, Preferences& preferences, Environment environment,
                         QObject* parent = nullptr);
    ~ScratchpadController() override;

    void setKeepInCard(KeepInCard hook) { m_keepInCard = std::move(hook); }
    void setPutInScratch(PutInScratch hook) { m_putInScratch = std::move(hook); }
    void setOnOpenKeymap(OpenKeymap hook) { m_onOpenKeymap = std::move(hook); }

    void show();
    void hide(bool restoringFocus);
    // Writes the page now if anything changed, after any save under way;
    // false only when writing failed.
    bool saveNow();
    // Hand-overs whose text has landed in a card.
    void landed(const std::vector<Uuid>& handOvers);
    // The hot key: hides the window while it is the active one, shows it
    // otherwise, spending the desktop's activation token (when it gave one)
    // on showing.
    void toggle(const QString& activationToken = QString());

    // The width a footer needs to show `hint` on one line, with "esc", at
    // the interface scale `scale`.
    static int footerWidth(const QString& hint, double scale);

    // --- Commands, as the keys and the footer reach them
    Target target() const;
    void handOver(bool toScratch);
    bool handleKeyEquivalent(const KeyPress& press);
    void perform(const ShortcutChord& chord);
    void copyTarget();
    void clear();
    void togglePinned();
    void flash(const QString& message, double seconds);
    void applyMinimum();
    void applyScale();
    void regainKeyboard(const Uuid& regain);
    void takeKeyboardBack(const Uuid& regain);
    void cancelRegain();

    // --- What tests and the shell read
    ScratchpadPanel& panel() const { return *m_panel; }
    FloatingEditor& editor() const { return *m_editor; }
    ScratchpadModel& model() const { return *m_model; }
    ScratchpadRootView& rootView() const { return *m_root; }
    const HandOverLedger& ledger() const { return m_ledger; }
    bool isDirty() const { return m_dirty; }
    bool isSaving() const { return m_inFlight.valid(); }
    const std::optional<Uuid>& regainID() const { return m_regainID; }

private:
    void buildWindow();
    void load();
    void setPage(const ScratchpadFile::Page& page);
    ScratchpadFile::Page currentPage() const;
    void scheduleSave();
    void saveInBackground();
    void finishBackgroundSave(std::uint64_t generation);
    // Logs and shows a failed save; false then.
    bool accept(const Status& saved);
    bool escape();
    void textChanged(int position, int removed, int added);
    void selectionChanged();
    void applyTheme();
    void applyTextMetrics();
    bool isFrontmost() const;
    void log(std::string_view line) const;

    ScratchpadFile m_file;
    Preferences& m_preferences;
    Environment m_env;
    KeepInCard m_keepInCard;
    PutInScratch m_putInScratch;
    OpenKeymap m_onOpenKeymap;

    std::unique_ptr<ScratchpadPanel> m_panel;
    ScratchpadModel* m_model = nullptr;
    FloatingEditor* m_editor = nullptr;
    ScratchpadRootView* m_root = nullptr;
    std::unique_ptr<ShortcutHotKey> m_hotKey;

    // The editor's text as plain text, kept in step edit by edit, so that
    // an edit's exact extent is known without copying the whole text.
    QString m_text;
    bool m_restoring = false;
    bool m_dirty = false;
    MainQueue::Pending m_saveTimer;
    std::unique_ptr<FooterMessage> m_footer;
    std::optional<MainQueue::Seconds> m_clearArmedUntil;
    std::optional<QString> m_noticeOnShow;
    std::optional<std::uint64_t> m_previousWindow;

    HandOverLedger m_ledger;
    std::optional<Uuid> m_regainID;
    MainQueue::Pending m_regainTimer;
    QMetaObject::Connection m_regainFocusWatch;

    // The save under way on the worker, and its turn.
    SerialQueue m_saver{"scratchpad save"};
    std::future<Status> m_inFlight;
    std::uint64_t m_generation = 0;
};

} // namespace pelk
