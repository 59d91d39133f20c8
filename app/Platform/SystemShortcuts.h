#pragma once

#include "app/Platform/Shortcut.h"

#include <QObject>

#include <functional>
#include <unordered_set>

namespace pelk {

// The desktop's own global shortcuts as the settings window last saw them:
// read when made and read again each time the application becomes active,
// so a change made in the desktop's settings shows once the user comes
// back. Main thread only.
class SystemShortcuts final : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<std::unordered_set<Shortcut>()>;

    // `read` is `ShortcutPolicy::systemShortcuts` in the application.
    explicit SystemShortcuts(Reader read, QObject* parent = nullptr);

    const std::unordered_set<Shortcut>& current() const { return m_current; }

    // Reads the list again and announces it, changed or not.
    void refresh();

Q_SIGNALS:
    void currentChanged();

private:
    Reader m_read;
    std::unordered_set<Shortcut> m_current;
};

} // namespace pelk
