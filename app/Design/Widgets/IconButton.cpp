#include "app/Design/Widgets/IconButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace pelk {

namespace {

// One element with the button role: the content's own texts and images are
// left out, so a screen reader announces the label alone.
class IconButtonAccessible : public QAccessibleWidget {
public:
    explicit IconButtonAccessible(IconButton* button) : QAccessibleWidget(button, QAccessible::Button) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return button()->label();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction())
            button()->trigger();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    IconButton* button() const { return static_cast<IconButton*>(widget()); }
};

QAccessibleInterface* makeAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(IconButton::staticMetaObject.className()))
        return new IconButtonAccessible(static_cast<IconButton*>(object));
    return nullptr;
}

} // namespace

IconButton::IconButton(const QString& label, std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_label(label), m_action(std::move(action))
{
    // Qt asks its factories by class name, this class's and then each base
    // class's, so one factory serves every IconButton and its subclasses.
    static const bool installed = [] {
        QAccessible::installFactory(&makeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
}

void IconButton::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void IconButton::setContent(QWidget* content)
{
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    if (!box) {
        box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    while (QLayoutItem* item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    content->setParent(this);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(content);
}

void IconButton::trigger()
{
    if (m_action)
        m_action();
}

void IconButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void IconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // A press dragged off the button and let go there is no click.
    if (rect().contains(event->position().toPoint()))
        trigger();
}

} // namespace pelk
