/*
 * Builds footer texts from a file count or a scratch item's value. The label is found on UTF-8
 * views into the value, counted in characters rather than bytes, and copied into a QString only at
 * the end, so no character is cut in half.
 */
#include "app/HUD/State/FooterTexts.h"

#include "app/Design/Strings.h"

#include "core/Model/StashField.h"
#include "core/Platform/Unicode.h"

#include <array>
#include <string_view>

namespace pelk::FooterTexts {

namespace {

constexpr std::size_t labelCharacters = 18;

// A character that ends a line: LF, VT, FF, CR (and CR LF, one character),
// NEL, LS and PS, all in UTF-8.
bool isLineBreak(std::string_view character)
{
    constexpr std::array<std::string_view, 7> breaks{"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};
    for (std::string_view lineBreak : breaks) {
        // Only the start is compared, so CR LF, which arrives as one character, matches by its CR.
        if (character.substr(0, lineBreak.size()) == lineBreak)
            return true;
    }
    return false;
}

// The first line of the text that holds a character.
std::string_view firstLine(std::string_view text)
{
    // Null until a character that is not a line break turns up, which skips leading empty lines:
    // "\n\nab\ncd" gives "ab".
    const char* start = nullptr;
    for (std::string_view character : Unicode::characters(text)) {
        if (isLineBreak(character)) {
            if (start)
                return {start, static_cast<std::size_t>(character.data() - start)};
        } else if (!start) {
            start = character.data();
        }
    }
    if (!start)
        return {};
    // The last line has no break after it and runs to the end of the text.
    return {start, static_cast<std::size_t>(text.data() + text.size() - start)};
}

} // namespace

QString dropFailure(const Strings& strings, std::size_t fileCount)
{
    if (fileCount == 0)
        return strings.say("couldNotSaveDrop");
    return fileCount == 1 ? strings.say("couldNotSaveFiles.one") : strings.say("couldNotSaveFiles.other");
}

QString scratchLabel(const Strings& strings, const StashField& field)
{
    const std::string_view line = firstLine(field.value);
    if (line.empty())
        return strings.say("scratchText");
    // A line of 18 characters is shown whole; one of 19 becomes its first 18 and the ellipsis.
    if (Unicode::characterCount(line) <= labelCharacters)
        return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    const std::string_view shown = Unicode::firstCharacters(line, labelCharacters);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())) + QChar(u'\u2026');
}

} // namespace pelk::FooterTexts
