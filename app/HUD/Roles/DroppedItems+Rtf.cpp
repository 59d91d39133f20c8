// The plain text of an RTF flavour dropped onto the panel.
#include "app/HUD/Roles/DroppedItems.h"

#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <vector>

namespace pelk {

namespace {

// Windows-1252, the code page RTF writers use for \'hh unless told otherwise.
QChar windows1252(unsigned char byte)
{
    static QStringDecoder decoder("windows-1252");
    if (byte < 0x80 || !decoder.isValid())
        return QChar(byte);
    const char raw = static_cast<char>(byte);
    const QString decoded = decoder.decode(QByteArrayView(&raw, 1));
    return decoded.isEmpty() ? QChar(byte) : decoded.front();
}

// The value of a character already known to be a hexadecimal digit.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

bool isSkippedDestination(const std::string& word)
{
    return word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict"
           || word == "header" || word == "footer" || word == "object" || word == "listtable"
           || word == "listoverridetable" || word == "filetbl" || word == "rsidtbl" || word == "generator"
           || word == "themedata" || word == "latentstyles";
}

std::optional<QChar> symbolOfWord(const std::string& word)
{
    if (word == "par" || word == "line" || word == "sect" || word == "row")
        return QChar(u'\n');
    if (word == "tab" || word == "cell")
        return QChar(u'\t');
    if (word == "emdash")
        return QChar(0x2014);
    if (word == "endash")
        return QChar(0x2013);
    if (word == "bullet")
        return QChar(0x2022);
    if (word == "lquote")
        return QChar(0x2018);
    if (word == "rquote")
        return QChar(0x2019);
    if (word == "ldblquote")
        return QChar(0x201C);
    if (word == "rdblquote")
        return QChar(0x201D);
    return std::nullopt;
}

} // namespace

QString DroppedItems::plainTextOfRtf(std::string_view rtf)
{
    struct Group {
        bool skip = false;
        int unicodeSkip = 1;
    };
    std::vector<Group> groups{Group{}};
    // Braces past the depth bound are counted, not kept: their groups read
    // as the one that holds them.
    std::size_t unkeptGroups = 0;
    QString out;
    // Fallback characters still to drop after a \uN. Each character, \'hh,
    // control symbol or control word counts as one, a \uN among them too:
    // a skipped \uN is a fallback, not a character of its own. A brace ends
    // the fallback.
    int pendingSkip = 0;
    std::size_t i = 0;
    // Whether the next character is a fallback, used up by this call.
    auto skipsFallback = [&] {
        if (pendingSkip == 0)
            return false;
        --pendingSkip;
        return true;
    };
    auto emit = [&](QChar c) {
        if (!skipsFallback() && !groups.back().skip)
            out.append(c);
    };
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            pendingSkip = 0;
            ++i;
            if (groups.size() > largestRtfDepth) {
                ++unkeptGroups;
                continue;
            }
            groups.push_back(groups.back());
            // "{\*\dest ...}": a destination a reader may ignore.
            if (rtf.substr(i, 2) == "\\*")
                groups.back().skip = true;
            continue;
        }
        if (c == '}') {
            if (unkeptGroups > 0)
                --unkeptGroups;
            else if (groups.size() > 1)
                groups.pop_back();
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            emit(QChar(static_cast<unsigned char>(c)));
            ++i;
            continue;
        }
        ++i;
        if (i >= rtf.size())
            break;
        const char next = rtf[i];
        if (next == '\\' || next == '{' || next == '}') {
            emit(QChar(next));
            ++i;
            continue;
        }
        if (next == '\'') {
            if (i + 2 < rtf.size() && std::isxdigit(static_cast<unsigned char>(rtf[i + 1]))
                && std::isxdigit(static_cast<unsigned char>(rtf[i + 2]))) {
                emit(windows1252(static_cast<unsigned char>(hexDigit(rtf[i + 1]) * 16 + hexDigit(rtf[i + 2]))));
                i += 3;
            } else {
                (void)skipsFallback();
                ++i;
            }
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(next))) {
            if (next == '~')
                emit(QChar(0xA0));
            else
                (void)skipsFallback(); // other control symbols: \- \_ \* and the like
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
            ++end;
        const std::string word(rtf.substr(i, end - i));
        std::optional<int> parameter;
        std::size_t digits = end;
        if (digits < rtf.size() && (rtf[digits] == '-' || std::isdigit(static_cast<unsigned char>(rtf[digits])))) {
            const bool negative = rtf[digits] == '-';
            const std::size_t start = negative ? digits + 1 : digits;
            digits = start;
            // Any run of digits is one parameter; past the range of an int it
            // saturates instead of wrapping or failing.
            std::int64_t magnitude = 0;
            while (digits < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[digits]))) {
                magnitude = std::min<std::int64_t>(magnitude * 10 + (rtf[digits] - '0'), std::int64_t(1) << 31);
                ++digits;
            }
            if (digits > start) {
                const std::int64_t value = negative ? -magnitude : magnitude;
                parameter = static_cast<int>(
                    std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            }
        }
        i = digits;
        if (i < rtf.size() && rtf[i] == ' ')
            ++i; // the delimiting space belongs to the control word
        if (skipsFallback())
            continue;
        if (word == "u" && parameter) {
            // A signed 16-bit value: negatives stand for the upper half of the
            // 16-bit range, anything beyond the range is clamped into it.
            const int signed16 = std::clamp(*parameter, -32768, 32767);
            const int code = signed16 < 0 ? signed16 + 65536 : signed16;
            if (!groups.back().skip)
                out.append(QChar(static_cast<char16_t>(code)));
            pendingSkip = groups.back().unicodeSkip;
        } else if (word == "uc" && parameter) {
            groups.back().unicodeSkip = std::max(0, *parameter);
        } else if (isSkippedDestination(word)) {
            groups.back().skip = true;
        } else if (const std::optional<QChar> symbol = symbolOfWord(word)) {
            emit(*symbol);
        }
    }
    return out;
}

} // namespace pelk
