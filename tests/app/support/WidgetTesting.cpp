/*
 * Draws widgets into images, measures and compares the pixels, finds texts that a layout cuts off,
 * and plays a mouse drag. The search for cut texts walks the widget tree, takes the text each
 * widget shows, and asks first whether the widget has room for it and then whether an ancestor
 * cuts the widget off. It reads sizes and positions as they stand, so the layout must be done
 * beforehand. The pixel helpers work on any image, not only on a grabbed one.
 */
#include "tests/app/support/WidgetTesting.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <cstdlib>

namespace pelk::test {

QImage grab(QWidget& widget)
{
    // Polishing applies the style and its fonts, which the size hint used by adjustSize() depends
    // on.
    widget.ensurePolished();
    if (widget.size().isEmpty())
        widget.adjustSize();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    // A new QImage holds uninitialised memory, so pixels the widget leaves alone would otherwise
    // be random.
    image.fill(Qt::transparent);
    // The flags leave out DrawWindowBackground, which render() includes by default and which would
    // paint over the transparent fill.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString saveScreenshot(const QImage& image, const QString& name)
{
    // mkpath() also creates missing parents and accepts an existing folder. The path is returned
    // whether or not the image could be written.
    const QString folder = QStringLiteral(PELK_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

namespace {

QString named(const QWidget& widget, const QString& text)
{
    // The three-argument arg() fills all the places in one pass, so a "%1" inside a widget's own
    // text stays as it is.
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(widget.metaObject()->className()), widget.objectName(), text);
}

// The text a widget shows, empty for widgets that show none of their own.
QString shownText(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->pixmap().isNull() ? label->text() : QString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget))
        return combo->currentText();
    // List widgets end here too; clippedTexts() lets them through without a text, and ownCut()
    // reads their rows.
    return {};
}

// How a text that wraps is cut: too few lines, or a word wider than the
// widget.
QString wrapCut(const QWidget& widget)
{
    // One pixel of shortfall is tolerated: a text needing 32 pixels of height passes at 31 and is
    // reported at 30.
    constexpr int slack = 1;
    if (widget.height() + slack < widget.heightForWidth(widget.width()))
        return QStringLiteral("wraps to more lines than it has room for");
    if (widget.width() + slack < widget.minimumSizeHint().width())
        return QStringLiteral("has a word wider than itself");
    return {};
}

// How the widget's own text is cut where it stands; empty when it is not.
QString ownCut(QWidget& widget)
{
    constexpr int slack = 1;
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        if (label->wordWrap())
            return wrapCut(*label);
        if (label->width() + slack < label->sizeHint().width())
            return QStringLiteral("is narrower than its text");
        // Only one line of the font is required, not the full size hint, so a label squeezed into
        // its margins still passes.
        if (label->height() + slack < label->fontMetrics().height())
            return QStringLiteral("is shorter than its text");
        return {};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        // A button whose height depends on its width is taken to wrap its text, so it is measured
        // as a wrapping label is.
        if (button->hasHeightForWidth())
            return wrapCut(*button);
        if (button->width() + slack < button->sizeHint().width())
            return QStringLiteral("is narrower than its text");
        if (button->height() + slack < button->fontMetrics().height())
            return QStringLiteral("is shorter than its text");
        return {};
    }
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        // The style knows how much of the box the arrow and frame take; what remains is the room
        // for the text.
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // Every choice is measured, not just the current one, since any of them may be selected
        // later. The first that does not fit is reported.
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > field.width() + slack)
                return QStringLiteral("cannot show its choice \"%1\"").arg(combo->itemText(i));
        }
        return {};
    }
    if (auto* list = qobject_cast<QListWidget*>(&widget)) {
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem* item = list->item(i);
            // The text's room as the style lays the row out and elides it.
            QStyleOptionViewItem option;
            option.initFrom(list);
            option.widget = list;
            option.font = list->font();
            option.fontMetrics = list->fontMetrics();
            option.rect = list->visualItemRect(item);
            option.text = item->text();
            option.icon = item->icon();
            option.decorationSize = list->iconSize();
            option.decorationPosition = QStyleOptionViewItem::Left;
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            option.textElideMode = list->textElideMode();
            option.features = QStyleOptionViewItem::HasDisplay;
            if (!item->icon().isNull())
                option.features |= QStyleOptionViewItem::HasDecoration;
            // The icon flag and size set above make the style take the icon's share off the row
            // before it returns the text's rectangle.
            const QRect room = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
            // The style insets the text by this margin on both sides when drawing. With a metric
            // of 2 the margin is 3, so a rectangle 100 wide shows 94 pixels of text.
            const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
            if (list->fontMetrics().horizontalAdvance(item->text()) > room.width() - 2 * margin)
                return QStringLiteral("cannot show its row \"%1\"").arg(item->text());
        }
        return {};
    }
    return {};
}

// Whether an ancestor cuts the widget off: its rectangle in the ancestor
// must lie inside the ancestor's, sideways only inside a scroll viewport.
QString cutByAncestor(QWidget& widget, QWidget& root)
{
    constexpr int slack = 1;
    bool scrolled = false;
    for (QWidget* ancestor = widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QRect within(widget.mapTo(ancestor, QPoint(0, 0)), widget.size());
        const QRect room = ancestor->rect();
        const auto* area = qobject_cast<QAbstractScrollArea*>(ancestor->parentWidget());
        // Once a viewport has been passed, the flag stays set for all higher ancestors: a row
        // scrolled out of sight also lies outside those, and that is no cut.
        scrolled = scrolled || (area && area->viewport() == ancestor);
        const bool sideways = within.left() < room.left() - slack || within.right() > room.right() + slack;
        const bool upright = within.top() < room.top() - slack || within.bottom() > room.bottom() + slack;
        if (sideways || (!scrolled && upright))
            return QStringLiteral("reaches past the edge of %1 %2")
                .arg(QString::fromLatin1(ancestor->metaObject()->className()), ancestor->objectName());
        // The root's own edge is checked before the walk stops; whatever encloses the root does
        // not count.
        if (ancestor == &root)
            break;
    }
    return {};
}

} // namespace

std::vector<QString> clippedTexts(QWidget& root)
{
    std::vector<QString> cut;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    // findChildren() returns descendants only, so the root has to be added.
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        // isVisibleTo() asks whether the widget would show if the root did, so this works on a
        // root that was never shown.
        if (widget != &root && !widget->isVisibleTo(&root))
            continue;
        // The match is on the class name with its namespace, as a string; renaming the class would
        // silently end the exemption.
        if (widget->inherits("pelk::ElidingLabel"))
            continue;
        const QString text = shownText(*widget);
        const bool isList = qobject_cast<QListWidget*>(widget) != nullptr;
        if (text.trimmed().isEmpty() && !isList)
            continue;
        if (const QString why = ownCut(*widget); !why.isEmpty())
            cut.push_back(named(*widget, text) + QLatin1Char(' ') + why);
        if (widget == &root)
            continue;
        // A widget can be listed twice, once for its own room and once for an ancestor's edge.
        if (const QString why = cutByAncestor(*widget, root); !why.isEmpty())
            cut.push_back(named(*widget, text) + QLatin1Char(' ') + why);
    }
    return cut;
}

QRect boundingBox(const QImage& image, const std::function<bool(QColor)>& matches)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Uniting with a null rectangle gives the other one, so the first match starts the
            // box. Matches at (2, 3) and (5, 4) give x 2, y 3, width 4 and height 2.
            if (matches(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QRect inkBox(const QImage& image)
{
    return boundingBox(image, [](QColor c) { return c.alpha() > 0; });
}

bool sameColour(QColor a, QColor b, int tolerance)
{
    // Colour channels count even at zero alpha, so transparent black and transparent white differ.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

void drag(QWidget& widget, QPoint from, QPoint to, const std::function<void()>& during)
{
    // The pointer reaches only a shown window, laid out.
    if (!widget.window()->isVisible())
        widget.window()->show();
    QWidget* target = widget.childAt(from);
    if (target == nullptr)
        target = &widget;
    // The event positions must be in the receiving child's coordinates; `end` may lie outside that
    // child.
    const QPoint start = target->mapFrom(&widget, from);
    const QPoint end = target->mapFrom(&widget, to);
    QTest::mousePress(target, Qt::LeftButton, {}, start);
    // A move changes no button, hence NoButton, but it carries the left button as held, so that
    // handlers see a drag. There is a single move, straight to the end.
    QMouseEvent move(QEvent::MouseMove, QPointF(end), target->mapToGlobal(QPointF(end)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    // Calling an empty std::function throws, and `during` is empty by default.
    if (during)
        during();
    QTest::mouseRelease(target, Qt::LeftButton, {}, end);
}

} // namespace pelk::test
