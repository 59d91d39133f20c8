#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pelk {

// What the pop-out's views show; only its controller changes it.
class PopOutModel final : public QObject {
    Q_OBJECT
public:
    // `scale` is the interface scale the window is first built at.
    explicit PopOutModel(double scale, QObject* parent = nullptr) : QObject(parent), m_scale(scale) { }

    // The card name, or the card name, " · " and the field's name.
    const QString& title() const { return m_title; }
    const QString& cardName() const { return m_cardName; }
    // Empty: no field-name line.
    const QString& fieldName() const { return m_fieldName; }
    const std::optional<QString>& message() const { return m_message; }
    double scale() const { return m_scale; }

    void setNames(QString title, QString cardName, QString fieldName)
    {
        if (title == m_title && cardName == m_cardName && fieldName == m_fieldName)
            return;
        m_title = std::move(title);
        m_cardName = std::move(cardName);
        m_fieldName = std::move(fieldName);
        Q_EMIT changed();
    }
    void setMessage(std::optional<QString> message)
    {
        if (message == m_message)
            return;
        m_message = std::move(message);
        Q_EMIT changed();
    }
    void setScale(double scale)
    {
        if (scale == m_scale)
            return;
        m_scale = scale;
        Q_EMIT changed();
    }
    void announce() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    QString m_cardName;
    QString m_fieldName;
    std::optional<QString> m_message;
    double m_scale;
};

} // namespace pelk
