#include "app/HUD/RetireWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace pelk {

namespace {

// Set on a retired widget; deletes it when the event posted after its hide
// comes back to it.
class Retirement final : public QObject {
public:
    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    explicit Retirement(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != eventType())
            return false;
        // A deferred delete still, so a nested event loop the widget's own
        // handling started never sees it deleted under its feet.
        watched->deleteLater();
        return true;
    }
};

} // namespace

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    // Deleted after the frame that shows what replaced it. A deferred delete
    // is posted at the normal priority, before the window's update request,
    // which Qt posts at a low one: a screen of rows torn down ahead of the
    // paint held up the first frame of every screen change. Posted at the
    // low priority after the hide asked for that update, the delete waits
    // for it.
    new Retirement(widget);
    QCoreApplication::postEvent(widget, new QEvent(Retirement::eventType()), Qt::LowEventPriority);
}

} // namespace pelk
