#include "app/Design/TextFormat.h"

namespace pelk {

namespace {

// The length of the conversion at `at` ("@" or "lld"), 0 when there is none.
qsizetype conversionLength(QStringView format, qsizetype at)
{
    const QStringView rest = format.mid(at);
    if (rest.startsWith(u'@'))
        return 1;
    if (rest.startsWith(u"lld"))
        return 3;
    return 0;
}

} // namespace

QString formatText(QStringView format, std::span<const QString> arguments)
{
    const auto argument = [&](std::size_t index) -> QStringView {
        return index < arguments.size() ? QStringView(arguments[index]) : QStringView();
    };
    QString result;
    result.reserve(format.size() + 16);
    std::size_t nextSequential = 0;
    qsizetype copied = 0; // the start of the text not yet copied
    for (qsizetype i = format.indexOf(u'%'); i >= 0; i = format.indexOf(u'%', i)) {
        result.append(format.mid(copied, i - copied));
        const qsizetype start = i + 1;
        if (start < format.size() && format[start] == u'%') {
            result.append(u'%');
            i = copied = start + 1;
            continue;
        }
        if (const qsizetype length = conversionLength(format, start)) {
            result.append(argument(nextSequential++));
            i = copied = start + length;
            continue;
        }
        // Positional: digits, "$", a conversion. Nine digits is far beyond
        // any argument list and keeps the number in range.
        qsizetype digitsEnd = start;
        std::size_t position = 0;
        while (digitsEnd < format.size() && digitsEnd - start < 9 && format[digitsEnd] >= u'0'
               && format[digitsEnd] <= u'9') {
            position = position * 10 + std::size_t(format[digitsEnd].unicode() - u'0');
            ++digitsEnd;
        }
        if (position > 0 && digitsEnd < format.size() && format[digitsEnd] == u'$') {
            if (const qsizetype length = conversionLength(format, digitsEnd + 1)) {
                result.append(argument(position - 1));
                i = copied = digitsEnd + 1 + length;
                continue;
            }
        }
        // Not ours: the percent sign stays, and the scan goes on after it.
        result.append(u'%');
        i = copied = start;
    }
    result.append(format.mid(copied));
    return result;
}

} // namespace pelk
