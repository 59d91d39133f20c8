#include "app/Settings/SettingsForm.h"

#include "app/Settings/SettingsStyle.h"
#include "app/Settings/FlowRow.h"
#include "app/Settings/WrappingCheckBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace pelk::SettingsForm {

namespace {

int scaledPixels(double points, double scale) { return static_cast<int>(std::lround(points * scale)); }

} // namespace

Group::Group(double scale, QWidget* parent) : QWidget(parent), m_scale(scale)
{
    setObjectName(QStringLiteral("settingsGroup"));
}

void Group::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    QColor fill = text;
    fill.setAlphaF(0.045f);
    QColor border = text;
    border.setAlphaF(0.10f);
    QPainterPath path;
    const double radius = 8 * m_scale;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

QVBoxLayout* section(QVBoxLayout& form, double scale, const QString& header, QWidget* headerWidget)
{
    QWidget* parent = form.parentWidget();
    if (headerWidget) {
        form.addWidget(headerWidget);
    } else if (!header.isEmpty()) {
        auto* title = new QLabel(header, parent);
        title->setObjectName(QStringLiteral("sectionHeader"));
        title->setFont(SettingsStyle::font(13, scale, QFont::DemiBold));
        form.addWidget(title);
    }
    auto* group = new Group(scale, parent);
    auto* rows = new QVBoxLayout(group);
    rows->setContentsMargins(scaledPixels(12, scale), scaledPixels(10, scale), scaledPixels(12, scale),
                             scaledPixels(10, scale));
    rows->setSpacing(scaledPixels(8, scale));
    form.addWidget(group);
    form.addSpacing(scaledPixels(14, scale));
    return rows;
}

QWidget* labelled(const QString& title, QWidget* content, double scale, QWidget* parent)
{
    auto* row = new QWidget(parent);
    // The content goes under its title when both do not fit on one line.
    auto* layout = new FlowRow(scaledPixels(6, scale), Qt::AlignJustify, row);
    auto* label = new QLabel(title, row);
    label->setObjectName(QStringLiteral("rowTitle"));
    layout->addWidget(label);
    content->setParent(row);
    layout->addWidget(content);
    return row;
}

void show(QComboBox& picker, double value)
{
    QSignalBlocker quiet(&picker);
    for (int i = 0; i < picker.count(); ++i) {
        if (std::abs(picker.itemData(i).toDouble() - value) < 1e-9) {
            picker.setCurrentIndex(i);
            return;
        }
    }
    picker.setCurrentIndex(-1);
}

namespace {

// A pop-up list in the window's theme. The list is a window of its own, and
// the style draws its rows in the application's menu colours wherever the
// list's palette does not set them: on a dark settings window it opened
// light. Each time it opens it takes the box's palette whole.
class ThemedPicker final : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // Every role set, so that none falls back to the menu colours.
        const QPalette inherited = palette();
        QPalette colours;
        for (int group = 0; group < QPalette::NColorGroups; ++group)
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto g = static_cast<QPalette::ColorGroup>(group);
                const auto r = static_cast<QPalette::ColorRole>(role);
                colours.setBrush(g, r, inherited.brush(g, r));
            }
        view()->window()->setPalette(colours);
        view()->setPalette(colours);
        QComboBox::showPopup();
    }
};

} // namespace

QComboBox* picker(const std::vector<std::pair<QString, double>>& choices, double current,
                  std::function<void(double)> pick, QWidget* parent)
{
    auto* box = new ThemedPicker(parent);
    for (const auto& [label, value] : choices)
        box->addItem(label, value);
    show(*box, current);
    QObject::connect(box, &QComboBox::activated, box, [box, pick = std::move(pick)](int index) {
        if (index >= 0)
            pick(box->itemData(index).toDouble());
    });
    return box;
}

QCheckBox* toggle(const QString& label, bool on, std::function<void(bool)> set, QWidget* parent)
{
    auto* box = new WrappingCheckBox(label, parent);
    box->setChecked(on);
    QObject::connect(box, &QCheckBox::clicked, box, std::move(set));
    return box;
}

void applyControlSize(QWidget& form, double scale)
{
    const double points = SettingsStyle::controlFontSize(SettingsStyle::controlSize(scale), scale);
    const auto apply = [points](QWidget* control) {
        if (control->property("ownControlSize").toBool())
            return;
        QFont font = control->font();
        font.setPointSizeF(points);
        control->setFont(font);
    };
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>())
        apply(button);
    for (WrappingCheckBox* box : form.findChildren<WrappingCheckBox*>())
        box->setScale(scale);
    for (QComboBox* box : form.findChildren<QComboBox*>()) {
        apply(box);
        // The style leaves the longest choice touching the arrow: a space's
        // width more on each side of it.
        box->setMinimumWidth(box->sizeHint().width() + 2 * box->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    }
}

} // namespace pelk::SettingsForm
