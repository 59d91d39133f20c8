#pragma once

#include "app/HUD/SectionHeaderModel.h"

#include <QWidget>

#include <optional>

namespace pelk {

// The caption that opens a section of a list. It takes no clicks.
class SectionHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeaderView(QWidget* parent = nullptr);

    void setHeader(const QString& title, bool isFirst, const std::optional<QString>& trailing = std::nullopt,
                   double trailingOpacity = 1);
    const SectionHeaderModel& model() const { return m_model; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SectionHeaderModel m_model;
};

} // namespace pelk
