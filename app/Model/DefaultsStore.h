#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace pelk {

// The user's settings as keyed values: Booleans, 64-bit integers, doubles,
// texts, lists of texts and bytes. Over what was written lies a second
// domain, the registered defaults, which answers for keys nothing was
// written under. Reads coerce between kinds where a reader asks for another
// one than was written (an integer read as a double, a number as text);
// each typed read says what it accepts. Used on the main thread only.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    // Values answered for keys that hold nothing written. Held in memory
    // only: every start registers them anew. A key registered again takes
    // the new value. Integers of any width are held as 64-bit.
    void registerDefaults(const QHash<QString, QVariant>& defaults);

    // The value written under `key`, else the registered one; an invalid
    // variant when neither.
    QVariant value(const QString& key) const;
    // Whether something is written under `key`; registered defaults do not
    // count.
    bool isStored(const QString& key) const { return stored(key).isValid(); }

    // An integer; a finite double within range truncated toward zero; a
    // Boolean as 1 or 0; a text holding a number. None otherwise.
    std::optional<std::int64_t> integer(const QString& key) const;
    // A double; an integer; a Boolean as 1 or 0; a text holding a number.
    std::optional<double> real(const QString& key) const;
    // A Boolean; a number as "not zero"; the texts "true", "yes", "false",
    // "no" (any letter case) and texts holding a number.
    std::optional<bool> boolean(const QString& key) const;
    // A text; a number as its text.
    std::optional<QString> string(const QString& key) const;
    // A list of texts, however many it holds (one, none).
    std::optional<QStringList> stringList(const QString& key) const;
    std::optional<QByteArray> bytes(const QString& key) const;

    // Writes are seen by the next read at once.
    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, std::int64_t value);
    void setReal(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setBytes(const QString& key, const QByteArray& value);
    // The registered default, if any, answers again.
    void remove(const QString& key);

    // Numbers in text, as the whole text (no spaces, no "+"): an integer in
    // 64 bits; a double in C notation, "inf" and "nan" included.
    static std::optional<std::int64_t> integerText(QStringView text);
    static std::optional<double> realText(QStringView text);

protected:
    // What is written under `key`, of one of the kinds above (an integer as
    // qint64); an invalid variant when nothing is.
    virtual QVariant stored(const QString& key) const = 0;
    virtual void store(const QString& key, const QVariant& value) = 0;
    virtual void erase(const QString& key) = 0;

private:
    QHash<QString, QVariant> m_registered;
};

} // namespace pelk
