#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace pelk {

// The grouped form's pieces: a header over a painted group of rows, and
// the rows that bind to one value.
namespace SettingsForm {

// A group of rows drawn as a rounded plate from the palette, its corners
// at the interface scale it was built for.
class Group final : public QWidget {
public:
    explicit Group(double scale, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_scale;
};

// Adds a section to `form` under `header` (none: no header; or a header
// widget) and returns the layout its rows go into; lengths at `scale`.
QVBoxLayout* section(QVBoxLayout& form, double scale, const QString& header, QWidget* headerWidget = nullptr);

// A row with `title` on the leading side and `content` after it.
QWidget* labelled(const QString& title, QWidget* content, double scale, QWidget* parent = nullptr);

// A picker of (label, value) choices showing the one equal to `current`;
// `pick` gets the value the user chose.
QComboBox* picker(const std::vector<std::pair<QString, double>>& choices, double current,
                  std::function<void(double)> pick, QWidget* parent = nullptr);
// Shows the choice of `value` without announcing it.
void show(QComboBox& picker, double value);

// A check box bound one way: it shows `on`, and a click calls `set`.
QCheckBox* toggle(const QString& label, bool on, std::function<void(bool)> set, QWidget* parent = nullptr);

// The control size of the interface scale, applied to every control of
// `form` that does not carry a size of its own.
void applyControlSize(QWidget& form, double scale);

} // namespace SettingsForm

} // namespace pelk
