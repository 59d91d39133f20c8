#pragma once

#include "app/Platform/Shortcut.h"
#include "app/Services/GlobalHotKey.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelk {

class HotKeyManager;
class HotKeyRegistry;
class MainQueue;
class Preferences;

// The global hot key of one shortcut target (the panel's or the
// scratchpad's), kept in step with the preferences: registered with the
// stored chord, dropped while a recorder captures one and registered again
// after, and its outcome (problem, the desktop's trigger) written back to
// the preferences for every text that names it. A chord without a modifier
// registers nothing; the scratchpad's chord equal to the panel's is
// `sameAsPanel`. Main thread only.
class ShortcutHotKey final : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(std::string_view line)>;

    // None for `registry`: no hot key, and its problem is `failed`.
    ShortcutHotKey(HotKeyRegistry* registry, Preferences& preferences, MainQueue& queue, ShortcutPolicy::Target target,
                   GlobalHotKey::Action action, Log log);
    ~ShortcutHotKey() override;

    // Registers the stored chord now (nothing while recording).
    void apply();

Q_SIGNALS:
    // The outcome written to the preferences changed or was confirmed:
    // after each apply and each later answer of the desktop.
    void applied();

private:
    void record(std::optional<HotKeyProblem> problem, std::optional<QString> trigger);
    // The chord as the log names it, with the target when it is not the
    // panel's.
    std::string displayed() const;

    Preferences& m_preferences;
    MainQueue& m_queue;
    const ShortcutPolicy::Target m_target;
    const Log m_log;
    std::unique_ptr<HotKeyManager> m_hotKey;
};

} // namespace pelk
