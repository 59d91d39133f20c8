#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace pelk {

// Fills the placeholders of a catalogue text with its arguments, which are
// all text by then (numbers arrive as their decimal text):
//   %@ and %lld        the next argument in order
//   %N$@ and %N$lld    argument N, counted from 1
//   %%                 a percent sign
// A placeholder whose argument was not given becomes empty text, so a text
// that asks for more than its caller passed never reads beyond them. Any
// other sequence after a percent sign stays as written. Nothing here goes
// through printf.
QString formatText(QStringView format, std::span<const QString> arguments);

// What an argument of any kind reads as in a text.
inline QString textArgument(const QString& text) { return text; }
inline QString textArgument(QStringView text) { return text.toString(); }
inline QString textArgument(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString textArgument(const std::string& utf8) { return QString::fromStdString(utf8); }
inline QString textArgument(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
template <class N>
    requires std::integral<N> && (!std::same_as<N, bool>) && (!std::same_as<N, char>)
QString textArgument(N number)
{
    if constexpr (std::is_signed_v<N>)
        return QString::number(static_cast<qlonglong>(number));
    else
        return QString::number(static_cast<qulonglong>(number));
}
// The shortest text that reads back as the same value.
template <class F>
    requires std::floating_point<F>
QString textArgument(F number)
{
    return QString::number(static_cast<double>(number), 'g', QLocale::FloatingPointShortest);
}

} // namespace pelk
