/*
 * Builds a small fixed-size progress window up front but keeps it hidden until a delayed
 * main-queue task finds the job not dismissed. The window pointers, the cancellation flag and the
 * callbacks sit in one shared State, which the timer, the button handlers and the progress reports
 * hold weakly, so a late one does nothing. Cancelling raises the flag and calls the handler but
 * leaves the window up. Hiding it is the work of `dismiss`, after which `showAfter` no longer has
 * any effect.
 */
#include "app/Services/Backup/Widgets/ExportProgressSheet.h"

#include "app/Design/Strings.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace pelk {

namespace {

// Escape is the cancel button's key; the window never closes by itself.
class SheetWindow final : public QDialog {
public:
    using QDialog::QDialog;
    std::function<void()> onEscape;

protected:
    // QDialog sends both Escape and a close request here. The base version is not called, so the
    // window stays open until the sheet hides it.
    void reject() override
    {
        if (onEscape)
            onEscape();
    }
};

} // namespace

// Everything the window shows, shared with the progress reports that reach
// the main queue after the sheet itself is gone.
struct ExportProgressSheet::State {
    // Shared on its own, so that a test handed out by `cancelledTest` still works after the State
    // is gone.
    std::shared_ptr<SessionCancellation> cancellation = std::make_shared<SessionCancellation>();
    // The parent may be destroyed during the delay; the pointer is then null and `present` shows a
    // free window instead.
    QPointer<QWidget> parent;
    QPointer<SheetWindow> window;
    QPointer<QProgressBar> bar;
    QPointer<QPushButton> cancelButton;
    bool shown = false;
    bool dismissed = false;
    // Set by `present` and read by `dismiss`: only a window shown without a parent refreshes the
    // presence.
    bool attached = false;
    std::function<void()> onCancel;
    std::function<void()> presenceRefresh;
};

ExportProgressSheet::ExportProgressSheet(const QString& detailText, QWidget* over, const QString& title,
                                         bool cancellable, MainQueue& mainQueue, const Strings& strings,
                                         std::function<void()> presenceRefresh)
    : m_state(std::make_shared<State>()), m_mainQueue(mainQueue)
{
    m_state->parent = over;
    m_state->presenceRefresh = std::move(presenceRefresh);
    auto* window = new SheetWindow(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setWindowTitle(title);

    auto* stack = new QVBoxLayout(window);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(8);
    auto* titleLabel = new QLabel(title, window);
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    stack->addWidget(titleLabel);

    auto* detail = new QLabel(window);
    QFont small = detail->font();
    // A 13-point font becomes 11 points.
    small.setPointSizeF(small.pointSizeF() * 11.0 / 13.0);
    detail->setFont(small);
    detail->setForegroundRole(QPalette::PlaceholderText);
    // The 20-pixel margins on both sides leave 320 of the 360 pixels.
    const int room = width - 40;
    const QFontMetrics metrics(small);
    int extra = 0;
    // A word wider than the room (a file name) does not wrap.
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, room, metrics.lineSpacing() * 100), Qt::TextWordWrap, detailText);
    // Wrapping needs all three: the text is too wide for one line, its longest word fits the room,
    // and the lines stay within `detailLines`. Anything else is one line, elided if too wide.
    if (metrics.horizontalAdvance(detailText) > room && wrapped.width() <= room
        && wrapped.height() <= metrics.lineSpacing() * detailLines) {
        detail->setWordWrap(true);
        detail->setText(detailText);
        detail->setMinimumHeight(wrapped.height());
        // The base height already counts one line. With 15-pixel lines and no leading, three lines
        // measure 45, so extra is 30 and a cancellable window becomes 154 high.
        extra = wrapped.height() - metrics.height();
    } else {
        detail->setText(metrics.elidedText(detailText, Qt::ElideMiddle, room));
    }
    detail->setToolTip(detailText);
    // A sheet with nothing to add under its title shows no empty line.
    detail->setVisible(!detailText.isEmpty());
    stack->addWidget(detail);
    window->setFixedSize(width, (cancellable ? cancellableHeight : plainHeight) + extra);

    auto* bar = new QProgressBar(window);
    bar->setTextVisible(false);
    // An empty range makes the bar a busy indicator until a measurable report arrives.
    bar->setRange(0, 0);
    stack->addWidget(bar);
    // Adds 6 to the layout's spacing of 8, a gap of 14 above the button row.
    stack->addSpacing(14 - stack->spacing());

    auto* row = new QWidget(window);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addStretch(1);
    auto* button = new QPushButton(strings.say("cancelButton"), row);
    // Otherwise Enter in the dialog would press Cancel.
    button->setAutoDefault(false);
    rowLayout->addWidget(button);
    stack->addWidget(row);
    row->setVisible(cancellable);
    stack->addStretch(1);

    std::weak_ptr<State> weak = m_state;
    QObject::connect(button, &QPushButton::clicked, window, [weak] {
        if (auto state = weak.lock())
            cancelState(*state);
    });
    window->onEscape = [weak, cancellable] {
        if (auto state = weak.lock(); state && cancellable)
            cancelState(*state);
    };
    m_state->window = window;
    m_state->bar = bar;
    m_state->cancelButton = button;
}

ExportProgressSheet::~ExportProgressSheet()
{
    m_timer.cancel();
    auto state = m_state;
    // The window belongs to the main thread; the last holder may not be on it.
    m_mainQueue.post([state] {
        if (state->window) {
            state->window->onEscape = nullptr;
            delete state->window.data();
        }
    });
}

bool ExportProgressSheet::isCancelled() const { return m_state->cancellation->isCancelled(); }

std::function<bool()> ExportProgressSheet::cancelledTest() const
{
    return [flag = m_state->cancellation] { return flag->isCancelled(); };
}

void ExportProgressSheet::setOnCancel(std::function<void()> handler) { m_state->onCancel = std::move(handler); }

void ExportProgressSheet::showAfter(double seconds)
{
    // A second call replaces the pending one, so the delay counts from the latest call.
    m_timer.cancel();
    std::weak_ptr<State> weak = m_state;
    m_timer = m_mainQueue.postAfter(MainQueue::Seconds(seconds), [weak] {
        auto state = weak.lock();
        if (!state || state->shown || state->dismissed)
            return;
        present(*state);
    });
}

void ExportProgressSheet::present(State& state)
{
    if (!state.window)
        return;
    state.shown = true;
    if (state.bar && state.bar->maximum() == 0)
        state.bar->setRange(0, 0);
    QWidget* parent = state.parent;
    if (parent && parent->isVisible()) {
        state.attached = true;
        // Reparenting without flags would turn the dialog into a child embedded in the parent;
        // passing the old ones keeps it a window. Modality is set before showing, as Qt ignores a
        // change on a visible window.
        state.window->setParent(parent->window(), state.window->windowFlags());
        state.window->setWindowModality(Qt::WindowModal);
        const QRect frame = parent->window()->geometry();
        // Centred on the parent's top edge: a parent at x 100 and 1000 wide has its centre at 599,
        // which puts the sheet at 419.
        state.window->move(frame.center().x() - width / 2, frame.top());
        state.window->show();
    } else {
        state.attached = false;
        state.window->setWindowModality(Qt::ApplicationModal);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            state.window->move(screen->availableGeometry().center() - state.window->rect().center());
        state.window->show();
        state.window->raise();
        state.window->activateWindow();
    }
}

void ExportProgressSheet::dismiss()
{
    auto& state = *m_state;
    if (state.dismissed)
        return;
    state.dismissed = true;
    m_timer.cancel();
    // A job that ended within the delay has nothing to hide and no presence to refresh.
    if (!state.shown)
        return;
    state.shown = false;
    if (state.window)
        state.window->hide();
    if (!state.attached && state.presenceRefresh)
        state.presenceRefresh();
}

void ExportProgressSheet::cancel() { cancelState(*m_state); }

void ExportProgressSheet::cancelState(State& state)
{
    // The flag goes up before the handler runs, so the handler already sees the job as cancelled.
    state.cancellation->cancel();
    if (state.cancelButton)
        state.cancelButton->setEnabled(false);
    if (state.onCancel)
        state.onCancel();
}

void ExportProgressSheet::progress(std::int64_t done, std::int64_t total)
{
    std::weak_ptr<State> weak = m_state;
    m_mainQueue.post([weak, done, total] {
        auto state = weak.lock();
        if (!state || state->dismissed || state->cancellation->isCancelled() || !state->bar)
            return;
        // With no total, or once done reaches it (100 of 100), the bar goes back to busy.
        if (total >= 1 && done < total) {
            // QProgressBar counts in int: scale large totals down.
            const double scale = total > 1'000'000'000 ? 1'000'000'000.0 / static_cast<double>(total) : 1.0;
            // For 1,000,000,000 of 4,000,000,000 the scale is 0.25: the range ends at
            // 1,000,000,000 and the value is 250,000,000.
            state->bar->setRange(0, static_cast<int>(static_cast<double>(total) * scale));
            state->bar->setValue(static_cast<int>(static_cast<double>(done) * scale));
        } else {
            state->bar->setRange(0, 0);
        }
    });
}

QDialog* ExportProgressSheet::window() const { return m_state->window; }
bool ExportProgressSheet::isShown() const { return m_state->shown; }
QPushButton* ExportProgressSheet::cancelButton() const { return m_state->cancelButton; }
QProgressBar* ExportProgressSheet::bar() const { return m_state->bar; }

} // namespace pelk
