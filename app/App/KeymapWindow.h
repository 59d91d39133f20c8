#pragma once

#include "app/App/KeymapLayout.h"
#include "app/Services/KeymapModel.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QScrollArea;

namespace pelk {

class MainQueue;
class Preferences;
class Strings;

// The sidebar of sections: one row per section, none highlighted while
// searching; a click clears the query and shows that section. Laid out at
// the scale of its window's DesignContext.
class KeymapSidebar final : public QWidget {
    Q_OBJECT
public:
    KeymapSidebar(KeymapModel& model, const Strings& strings, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The row under a point, in widget coordinates.
    static std::optional<KeymapSection> sectionAt(QPointF point, double scale);
    static double rowHeight(double scale) { return 32 * scale; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    KeymapModel& m_model;
    const Strings& m_strings;
};

// The entries of the section, or the search results grouped by section.
class KeymapContentView final : public QWidget {
    Q_OBJECT
public:
    KeymapContentView(KeymapModel& model, Preferences& preferences, const Strings& strings, QWidget* parent = nullptr);
    // The groups shown now.
    std::vector<KeymapGroup> groups() const;
    const KeymapContentLayout& contentLayout() const { return m_layout; }
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    KeymapModel& m_model;
    Preferences& m_preferences;
    const Strings& m_strings;
    KeymapContentLayout m_layout;
};

// The keyboard-shortcut window: a search field above the sidebar and the
// content. A letter typed anywhere starts a search; arrows and Tab step
// through sections; Escape clears the query, then closes; Ctrl+F finds,
// Ctrl+W closes.
class KeymapWindow final : public QWidget {
    Q_OBJECT
public:
    KeymapWindow(KeymapModel& model, Preferences& preferences, const Strings& strings, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    KeymapSidebar* sidebar() const { return m_sidebar; }
    KeymapContentView* content() const { return m_content; }
    // The title and the search prompt, in the language of now.
    void updateTitle();
    // Sizes that follow the interface scale.
    void applyScale();

    // Text that starts a search: not empty, not only blanks, no control
    // or function-key characters.
    static bool isTyping(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancel();
    bool handleKey(QKeyEvent* event);

    KeymapModel& m_model;
    Preferences& m_preferences;
    const Strings& m_strings;
    QLineEdit* m_search;
    KeymapSidebar* m_sidebar;
    QScrollArea* m_scroll;
    KeymapContentView* m_content;
};

// Builds the window on first use, keeps it when closed, places it.
class KeymapWindowController final : public QObject {
    Q_OBJECT
public:
    KeymapWindowController(Preferences& preferences, const Strings& strings, MainQueue& mainQueue,
                           QObject* parent = nullptr);
    ~KeymapWindowController() override;

    // With a section: clears the query and shows that section; without one,
    // keeps both.
    void show(std::optional<KeymapSection> section);
    KeymapModel& model() { return m_model; }
    KeymapWindow* window() const { return m_window; }
    // The language changed: title, placeholder and texts follow.
    void retitle();
    // The interface scale changed: the search field's font, the sidebar and
    // the window's frame follow on the next turn.
    void rescale();
    // Installs the application-wide shortcuts on the window once it exists.
    void setOnBuilt(std::function<void(QWidget&)> handler) { m_onBuilt = std::move(handler); }

    // The window's frame for a screen's usable area: 210 + 520 points wide,
    // 720 high (a taller visible window keeps its height), at most the
    // screen less 24, moved inside with 12 to spare when it does not fit.
    static QRect fit(QRect frame, bool visible, QRect available, double scale);

private:
    Preferences& m_preferences;
    const Strings& m_strings;
    MainQueue& m_mainQueue;
    KeymapModel m_model;
    KeymapWindow* m_window = nullptr;
    std::function<void(QWidget&)> m_onBuilt;
};

} // namespace pelk
