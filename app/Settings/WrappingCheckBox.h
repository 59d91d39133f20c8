#pragma once

#include <QCheckBox>

namespace pelk {

// A check box whose text goes on to further lines when the form is too
// narrow for it, as a long translation at a large interface size needs;
// the standard box keeps its text on one line and is cut at the edge.
class WrappingCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The interface size the box is drawn at: the style's box is sized for
    // 100%, and beside larger text it would stay small.
    void setScale(double scale);
    // The box's side at this interface size.
    int indicatorSide() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // Where the indicator ends and the text begins.
    int textStart() const;
    QRect textRect(int width) const;

    double m_scale = 1.0;
};

} // namespace pelk
