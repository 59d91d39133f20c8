#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pelk {

// What the scratchpad's views show; only the controller changes it. Every
// change, and `announce` (the language changed), tells the views to look
// everything up again.
class ScratchpadModel final : public QObject {
    Q_OBJECT
public:
    // `scale` is the interface scale the window is first built at.
    explicit ScratchpadModel(double scale, QObject* parent = nullptr) : QObject(parent), m_scale(scale) { }

    const std::optional<QString>& message() const { return m_message; }
    void setMessage(std::optional<QString> message)
    {
        if (message == m_message)
            return;
        m_message = std::move(message);
        Q_EMIT changed();
    }
    // True while the editor holds no characters.
    bool isEmpty() const { return m_isEmpty; }
    void setEmpty(bool empty) { set(m_isEmpty, empty); }
    // True while the file could be read and may be saved.
    bool writable() const { return m_writable; }
    void setWritable(bool writable) { set(m_writable, writable); }
    // The scale the editor's font and insets were last built for.
    double scale() const { return m_scale; }
    void setScale(double scale) { set(m_scale, scale); }

    void announce() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    template <class T> void set(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    std::optional<QString> m_message;
    bool m_isEmpty = true;
    bool m_writable = true;
    double m_scale;
};

} // namespace pelk
