// The plain text of an RTF flavour dropped onto the panel.
#include "app/HUD/Roles/DroppedItems.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace pelk {

namespace {

// The code page of a document's bytes: Windows-1252 unless its header says
// otherwise (\ansicpgN, \mac, \pc, \pca). Only these are read; any other
// number leaves the code page as it was.
constexpr int defaultCodePage = 1252;

bool isReadCodePage(int codePage)
{
    switch (codePage) {
    case 437: // \pc
    case 850: // \pca
    case 852:
    case 866:
    case 874:   // Thai
    case 932:   // Japanese (Shift JIS)
    case 936:   // Simplified Chinese (GBK)
    case 949:   // Korean
    case 950:   // Traditional Chinese (Big5)
    case 10000: // \mac
        return true;
    default:
        return codePage >= 1250 && codePage <= 1258;
    }
}

// Decodes runs of a document's bytes in its code page through ICU's
// converters. A run is decoded whole, so the two bytes of a double-byte
// character (written as two \'hh, or a \'hh and a letter) stay together.
class CodePageText {
public:
    void setCodePage(int codePage)
    {
        if (codePage == m_codePage)
            return;
        m_codePage = codePage;
        m_converter.reset();
        m_opened = false;
    }

    void append(QString& out, const std::string& bytes)
    {
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            out.append(QLatin1StringView(bytes.data(), qsizetype(bytes.size())));
            return;
        }
        UConverter* converter = this->converter();
        if (!converter) {
            out.append(QLatin1StringView(bytes.data(), qsizetype(bytes.size())));
            return;
        }
        // A byte gives at most one UTF-16 unit in the code pages read; the
        // converter says how many it needs if ever one gives more.
        const qsizetype start = out.size();
        std::int32_t room = std::int32_t(bytes.size());
        UErrorCode status = U_ZERO_ERROR;
        std::int32_t length = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            out.resize(start + room);
            status = U_ZERO_ERROR;
            length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data() + start), room, bytes.data(),
                                   std::int32_t(bytes.size()), &status);
            if (status != U_BUFFER_OVERFLOW_ERROR)
                break;
            room = length;
        }
        if (U_FAILURE(status)) {
            out.resize(start);
            out.append(QLatin1StringView(bytes.data(), qsizetype(bytes.size())));
            return;
        }
        out.resize(start + length);
        // ICU stands in U+001A for a byte the code page does not map.
        std::replace(out.begin() + start, out.end(), QChar(0x1A), QChar(QChar::ReplacementCharacter));
    }

private:
    struct Close {
        void operator()(UConverter* converter) const { ucnv_close(converter); }
    };

    UConverter* converter()
    {
        if (!m_opened) {
            m_opened = true;
            char name[24];
            std::snprintf(name, sizeof name, "windows-%d", m_codePage);
            UErrorCode status = U_ZERO_ERROR;
            m_converter.reset(ucnv_open(name, &status));
            if (U_FAILURE(status))
                m_converter.reset();
        }
        return m_converter.get();
    }

    int m_codePage = defaultCodePage;
    std::unique_ptr<UConverter, Close> m_converter;
    bool m_opened = false;
};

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
    // Bytes of text (letters and \'hh) wait here for the code page; anything
    // else puts them down first.
    CodePageText codePage;
    std::string bytes;
    auto flush = [&] {
        if (bytes.empty())
            return;
        codePage.append(out, bytes);
        bytes.clear();
    };
    auto byte = [&](char b) {
        if (!skipsFallback() && !groups.back().skip)
            bytes.push_back(b);
    };
    auto emit = [&](QChar c) {
        flush();
        if (!skipsFallback() && !groups.back().skip)
            out.append(c);
    };
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            flush();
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
            flush();
            if (unkeptGroups > 0)
                --unkeptGroups;
            else if (groups.size() > 1)
                groups.pop_back();
            pendingSkip = 0;
            ++i;
            continue;
        }
        // Line ends of the file are no text, and may part the two bytes of
        // a character.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            byte(c);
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
                byte(static_cast<char>(hexDigit(rtf[i + 1]) * 16 + hexDigit(rtf[i + 2])));
                i += 3;
            } else {
                (void)skipsFallback();
                ++i;
            }
            continue;
        }
        flush();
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
        if (word == "bin") {
            // N bytes of binary data follow, read past whole whatever they
            // hold (braces and backslashes too); they count as one fallback.
            i += std::min<std::size_t>(std::size_t(std::max(0, parameter.value_or(0))), rtf.size() - i);
            (void)skipsFallback();
            continue;
        }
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
        } else if (word == "ansicpg" && parameter) {
            if (isReadCodePage(*parameter))
                codePage.setCodePage(*parameter);
        } else if (word == "mac" || word == "pc" || word == "pca") {
            codePage.setCodePage(word == "mac" ? 10000 : word == "pc" ? 437 : 850);
        } else if (word == "uc" && parameter) {
            groups.back().unicodeSkip = std::max(0, *parameter);
        } else if (isSkippedDestination(word)) {
            groups.back().skip = true;
        } else if (const std::optional<QChar> symbol = symbolOfWord(word)) {
            emit(*symbol);
        }
    }
    flush();
    return out;
}

} // namespace pelk
