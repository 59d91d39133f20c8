/*
 * Checks an icon button from two sides: what it reports through Qt's accessibility interface, and
 * which mouse events run its action. Both tests fill the button with the widget tree from chip(),
 * whose labels could otherwise be announced separately or catch the click, and both count runs of
 * the action in a local integer captured by reference. The first test queries the button directly.
 * The second sends its events to the window handle, so that Qt itself picks the widget under the
 * pointer.
 */
#include "app/Design/Widgets/IconButton.h"

#include "tests/app/support/WidgetTesting.h"
#include "tests/doubles/app/DesignTesting.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

namespace iconButtonWidgetTest {

using namespace pelk;
using namespace pelk::test;

namespace {

// Content with texts and an image of its own, which the button hides from
// assistive technologies.
QWidget* chip()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(2, 2, 2, 2);
    QPixmap dot(10, 10);
    dot.fill(Qt::darkCyan);
    auto* image = new QLabel;
    image->setPixmap(dot);
    row->addWidget(image);
    row->addWidget(new QLabel(QStringLiteral("Ctrl+C")));
    row->addWidget(new QLabel(QStringLiteral("copy")));
    return content;
}

} // namespace

TEST(IconButtonWidgetTest, AssistiveTechnologiesSeeOneButtonNamedByItsLabel)
{
    // Declared before the button because the action keeps a reference to it.
    int runs = 0;
    IconButton button(QStringLiteral("Copy password"), [&runs] { ++runs; });
    button.setContent(chip());
    button.resize(button.sizeHint());
    saveScreenshot(grab(button), QStringLiteral("icon-button-chip"));

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Copy password"));
    EXPECT_EQ(element->childCount(), 0);
    EXPECT_EQ(element->child(0), nullptr);

    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs, 1);
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(runs, 1) << "only the press runs the action";

    // The element fetched before the rename is asked again, so the name has to follow the current
    // label and not the one at the time of the query.
    button.setLabel(QStringLiteral("Copy user name"));
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Copy user name"));
}

TEST(IconButtonWidgetTest, AClickOnItsContentRunsTheActionOnce)
{
    QWidget window;
    int runs = 0;
    auto* button = new IconButton(
        QStringLiteral("Copy password"), [&runs] { ++runs; }, &window);
    button->setContent(chip());
    // The button starts at (10, 10) and the window is 20 larger each way, which leaves a margin of
    // bare window for the release at (2, 2) below.
    button->setGeometry(QRect(QPoint(10, 10), button->sizeHint()));
    window.resize(button->width() + 20, button->height() + 20);
    ASSERT_TRUE(showForPointer(window));

    // On the content's text: the click reaches the button through it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    EXPECT_EQ(runs, 1);
    // A press let go off the button is no click.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(runs, 1);
    // Nor is another button.
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, button->geometry().center());
    EXPECT_EQ(runs, 1);
    movePointerAway();
}

} // namespace iconButtonWidgetTest
