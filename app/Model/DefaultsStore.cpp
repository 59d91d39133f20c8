/*
 * Gives typed reads and writes over a key and value store whose actual storage lies behind stored,
 * store and erase. A read takes the written value, or else the registered default, and converts it
 * where the types allow; when they do not, the caller gets none. Numbers are held in two forms,
 * 64-bit integer and double, and the numeric reads also accept text that is wholly a number.
 */
#include "app/Model/DefaultsStore.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace pelk {

namespace {

// `text` read as a T by from_chars, which must take all of it.
template <class T> std::optional<T> wholeText(QStringView text)
{
    const std::string ascii = text.toString().toStdString();
    T number{};
    const char* end = ascii.data() + ascii.size();
    const auto [stop, error] = std::from_chars(ascii.data(), end, number);
    // Text such as "12abc" stops early and is refused, as are an empty text, a leading space or
    // plus sign, and a number out of range for T.
    if (ascii.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

// Folds the various number types into LongLong or Double, the two that the reads look for.
QVariant normalised(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QVariant::fromValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // An unsigned value above the int64 maximum would turn negative as an integer, so it is
        // kept as a double, which may round it.
        if (value.toULongLong() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return QVariant::fromValue(value.toLongLong());
        return QVariant(value.toDouble());
    case QMetaType::Float:
        return QVariant(value.toDouble());
    default:
        return value;
    }
}

// The number a variant holds, as a double, for the numeric reads.
std::optional<double> asReal(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString: {
        const QString text = value.toString();
        if (const std::optional<std::int64_t> whole = DefaultsStore::integerText(text))
            return double(*whole);
        return DefaultsStore::realText(text);
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> truncated(double value)
{
    // 2^63 is exactly representable; anything at or beyond it is not an
    // int64, nor is NaN (which fails both comparisons).
    constexpr double limit = 9223372036854775808.0;
    if (!(value >= -limit && value < limit))
        return std::nullopt;
    // Drops the fraction towards zero: 2.7 gives 2 and -2.7 gives -2.
    return std::int64_t(std::trunc(value));
}

} // namespace

void DefaultsStore::registerDefaults(const QHash<QString, QVariant>& defaults)
{
    // Adds to earlier defaults; a key registered again takes the newer value.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it)
        m_registered.insert(it.key(), normalised(it.value()));
}

// An invalid variant from stored means that nothing was written. Only defaults pass through
// normalised, so stored has to deliver numbers as LongLong or Double. For an unknown key the
// result is invalid, and the typed reads then give none.
QVariant DefaultsStore::value(const QString& key) const
{
    QVariant written = stored(key);
    if (written.isValid())
        return written;
    return m_registered.value(key);
}

// Integers and whole-number texts are returned without passing through a double, which could not
// hold 9007199254740993 exactly. Anything else goes through asReal and loses its fraction, so the
// text "3.9" reads as 3 and true as 1.
std::optional<std::int64_t> DefaultsStore::integer(const QString& key) const
{
    const QVariant found = value(key);
    switch (found.typeId()) {
    case QMetaType::LongLong:
        return found.toLongLong();
    case QMetaType::QString:
        if (const std::optional<std::int64_t> whole = integerText(found.toString()))
            return whole;
        break;
    default:
        break;
    }
    const std::optional<double> number = asReal(found);
    return number ? truncated(*number) : std::nullopt;
}

std::optional<double> DefaultsStore::real(const QString& key) const { return asReal(value(key)); }

std::optional<bool> DefaultsStore::boolean(const QString& key) const
{
    const QVariant found = value(key);
    if (found.typeId() == QMetaType::Bool)
        return found.toBool();
    // The four words are matched whatever their case. Other text must be a number: "0" is false,
    // "2" is true and "maybe" gives none.
    if (found.typeId() == QMetaType::QString) {
        const QString text = found.toString().toLower();
        if (text == u"true" || text == u"yes")
            return true;
        if (text == u"false" || text == u"no")
            return false;
    }
    const std::optional<double> number = asReal(found);
    if (!number)
        return std::nullopt;
    return *number != 0.0;
}

std::optional<QString> DefaultsStore::string(const QString& key) const
{
    const QVariant found = value(key);
    switch (found.typeId()) {
    case QMetaType::QString:
        return found.toString();
    case QMetaType::LongLong:
        return QString::number(found.toLongLong());
    case QMetaType::Double:
        // The shortest form that reads back as the same double, so 0.1 gives "0.1" and not a long
        // tail of digits.
        return QString::number(found.toDouble(), 'g', QLocale::FloatingPointShortest);
    // A boolean is not turned into text, although the numeric reads do accept one.
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> DefaultsStore::stringList(const QString& key) const
{
    const QVariant found = value(key);
    // Demands the exact type, so a single string is not taken for a list of one.
    if (found.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return found.toStringList();
}

std::optional<QByteArray> DefaultsStore::bytes(const QString& key) const
{
    const QVariant found = value(key);
    // Text is not converted to bytes either; a value of another type gives none.
    if (found.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return found.toByteArray();
}

void DefaultsStore::setBool(const QString& key, bool value) { store(key, QVariant(value)); }

void DefaultsStore::setInteger(const QString& key, std::int64_t value)
{
    // The cast fixes the variant's type as LongLong, which integer looks for; std::int64_t is
    // `long` on some platforms and would give another type.
    store(key, QVariant::fromValue(qint64(value)));
}

void DefaultsStore::setReal(const QString& key, double value) { store(key, QVariant(value)); }

void DefaultsStore::setString(const QString& key, const QString& value) { store(key, QVariant(value)); }

void DefaultsStore::setStringList(const QString& key, const QStringList& value) { store(key, QVariant(value)); }

void DefaultsStore::setBytes(const QString& key, const QByteArray& value) { store(key, QVariant(value)); }

// Takes away the written value only, so a registered default shows through again.
void DefaultsStore::remove(const QString& key) { erase(key); }

std::optional<std::int64_t> DefaultsStore::integerText(QStringView text) { return wholeText<std::int64_t>(text); }

std::optional<double> DefaultsStore::realText(QStringView text) { return wholeText<double>(text); }

} // namespace pelk
