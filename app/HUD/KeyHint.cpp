/*
 * Turns a key hint into units (a user-perceived character or a whole key name), sorts the units
 * into keys and words, gives each a font and kerning, and measures, wraps and paints the result.
 * Both parts() and typesetRuns() start from units(), so their indices count units and not UTF-16
 * positions. The runs go to TypesetText, whose constructor measures them once and keeps the
 * advances that draw() later steps through. wrap() typesets every candidate line to learn its
 * width, and clickableChord() looks only at the first part of a clause.
 */
#include "app/HUD/KeyHint.h"

#include "app/HUD/State/ShortcutChord.h"
#include "app/Platform/Shortcut.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace pelk {

namespace {

// An empty string gives 0, which is neither a letter nor a space, so the tests built on this
// answer false for it. For a longer unit only the leading code point counts: "Tab" gives 'T'.
char32_t first(const QString& character)
{
    if (character.isEmpty())
        return 0;
    if (character.size() > 1 && character.at(0).isHighSurrogate())
        return QChar::surrogateToUcs4(character.at(0), character.at(1));
    return character.at(0).unicode();
}

bool isModifier(const QString& c)
{
    const auto& names = modifierNames();
    return std::find(names.begin(), names.end(), c) != names.end();
}

bool isNamedKey(const QString& c)
{
    const auto& names = keyNames();
    return std::find(names.begin(), names.end(), c) != names.end();
}

// The keys drawn as glyphs: Return, the arrows and the drag handle.
bool isGlyphKey(const QString& c)
{
    static constexpr std::array<char32_t, 6> keys = {0x21A9, 0x2191, 0x2193, 0x2190, 0x2192, 0x283F};
    // The size test keeps out a glyph followed by a variation selector: U+21A9 with U+FE0F is one
    // character of two UTF-16 units and does not match.
    return c.size() == 1 && std::find(keys.begin(), keys.end(), first(c)) != keys.end();
}

bool isSymbolKey(const QString& c) { return isGlyphKey(c) || isNamedKey(c); }

bool isLetter(const QString& c) { return QChar::isLetter(first(c)); }
bool isWhitespace(const QString& c) { return QChar::isSpace(first(c)); }

bool isASCIILetter(const QString& c)
{
    const char32_t u = first(c);
    // Without the size test a whole unit such as "Tab" would pass on its first letter and be
    // kerned like a letter of a word.
    return c.size() == 1 && ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'));
}

// Whether every UTF-16 unit of `text` is a character of its own: no
// surrogates, marks, joiners, variation selectors or CR LF.
bool isOneUnitPerCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate() || c.isMark() || c.unicode() == 0x200D || (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F)
            || (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n'))
            return false;
    }
    return true;
}

// The user-perceived characters of `text`.
QStringList characters(const QString& text)
{
    QStringList result;
    // Plain text, the empty string included, skips the boundary finder.
    if (isOneUnitPerCharacter(text)) {
        result.reserve(text.size());
        for (QChar c : text)
            result.append(QString(c));
        return result;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

// Compares one list entry per letter of the word, so it finds only names still split into
// characters. The length check comes first because the loop indexes without one.
bool beginsWith(const QStringList& chars, qsizetype i, QLatin1StringView word)
{
    if (i + word.size() > chars.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k)
        if (chars.at(i + k) != QChar(word.at(k)))
            return false;
    return true;
}

// The units of a hint: its user-perceived characters, except that a
// modifier's name ("Ctrl+") is one unit, and so is a key's name after a
// modifier ("Ctrl+Backspace"). Alone, only Tab and Backspace are read as
// keys: "Delete", "Esc" and "Space" stand in running text as words ("Press
// Esc again").
QStringList units(const QString& text)
{
    const QStringList chars = characters(text);
    QStringList result;
    result.reserve(chars.size());
    // Gives the number of characters that form a name at `i`, or 0 where the character stands
    // alone. It reads the last unit of `result`, so it must be called from left to right with
    // `result` up to date.
    const auto name = [&](qsizetype i) -> qsizetype {
        for (const QLatin1StringView modifier : modifierNames()) {
            if (beginsWith(chars, i, modifier))
                return modifier.size();
        }
        // Modifiers were tried above, so chained ones are each recognised. Here the first matching
        // key name wins, and a miss returns 0 without trying the two keys that are read alone.
        if (!result.isEmpty() && isModifier(result.back())) {
            for (const QLatin1StringView key : keyNames()) {
                if (beginsWith(chars, i, key))
                    return key.size();
            }
            return 0;
        }
        // A name read alone must not touch a letter on either side: in "Table" the match ends at
        // index 3, where "l" follows, so the text stays single characters.
        if (i > 0 && isLetter(chars.at(i - 1)))
            return 0;
        for (const QLatin1StringView key : {QLatin1StringView("Tab"), QLatin1StringView("Backspace")}) {
            const qsizetype end = i + key.size();
            if (beginsWith(chars, i, key) && (end == chars.size() || !isLetter(chars.at(end))))
                return key.size();
        }
        return 0;
    };
    for (qsizetype i = 0; i < chars.size();) {
        const qsizetype size = name(i);
        if (size == 0) {
            result.append(chars.at(i++));
            continue;
        }
        result.append(chars.mid(i, size).join(QString()));
        i += size;
    }
    return result;
}

// A letter belongs to a chord only directly after a modifier. In "Ctrl+K open" the "K" counts,
// while the "o" follows a space and does not.
bool isChordCharacter(const QStringList& chars, qsizetype i)
{
    const QString& c = chars.at(i);
    if (isModifier(c) || isSymbolKey(c))
        return true;
    return i > 0 && isLetter(c) && isModifier(chars.at(i - 1));
}

// Matches the lowercase words only, and not when a letter follows: "esc" is a key, "escape" is
// not.
std::optional<QString> namedKey(const QStringList& chars, qsizetype i)
{
    for (const QLatin1StringView name : {QLatin1StringView("space"), QLatin1StringView("esc")}) {
        if (beginsWith(chars, i, name)) {
            const qsizetype j = i + name.size();
            if (j == chars.size() || !isLetter(chars.at(j)))
                return QString(name);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Returns `start` itself when no chord stands there; parts() tests the first unit beforehand, so
// its chords are never empty.
qsizetype endOfChord(const QStringList& chars, qsizetype start)
{
    qsizetype i = start;
    while (i < chars.size() && isChordCharacter(chars, i))
        ++i;
    return i;
}

QString trimSpacesAndTabs(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

} // namespace

namespace KeyHint {

QStringList clauses(const QString& hint) { return hintClauses(hint); }

// Each pass takes at least one unit, which is what ends the loop. "Ctrl+K open" becomes the units
// "Ctrl+", "K", " ", "o", "p", "e", "n": the chord ends at index 2 and gives the key "Ctrl+K", the
// space is skipped, and the rest gives the text "open".
std::vector<Part> parts(const QString& clause)
{
    const QStringList chars = units(clause);
    std::vector<Part> result;
    qsizetype p = 0;
    const qsizetype n = chars.size();
    while (true) {
        while (p < n && isWhitespace(chars.at(p)))
            ++p;
        if (p >= n)
            break;
        if (const auto name = namedKey(chars, p)) {
            result.push_back(Part::key(*name));
            // The length of the name is also its number of units, since it was matched letter by
            // letter.
            p += name->size();
            continue;
        }
        if (isChordCharacter(chars, p)) {
            const qsizetype e = endOfChord(chars, p);
            result.push_back(Part::key(chars.mid(p, e - p).join(QString())));
            p = e;
            continue;
        }
        qsizetype e = p;
        // Spaces inside the run stay, so several words make one part. "press esc" stops at index
        // 6, and trimming leaves "press" before the key.
        while (e < n && !namedKey(chars, e) && !isChordCharacter(chars, e))
            ++e;
        const QString words = trimSpacesAndTabs(chars.mid(p, e - p).join(QString()));
        if (!words.isEmpty())
            result.push_back(Part::text(words));
        p = e;
    }
    return result;
}

std::vector<TypesetRun> typesetRuns(const QString& hint, double size, bool compactWords, double scale)
{
    const QStringList chars = units(hint);
    const auto wordDesign = compactWords ? Design::FontDesign::monospaced : Design::FontDesign::standard;
    // An exact comparison with the unscaled size: only 11.5 itself sets words smaller than keys.
    // At a scale of 2 the keys are then 23 and the words 21.
    const bool atFooterSize = size == 11.5;
    const double wordSize = atFooterSize ? 10.5 : size;
    const bool tightening = compactWords && atFooterSize;

    std::vector<TypesetRun> runs;
    runs.reserve(std::size_t(chars.size()));
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const QString& c = chars.at(i);
        const QString* prev = i > 0 ? &chars.at(i - 1) : nullptr;
        const QString* next = i + 1 < chars.size() ? &chars.at(i + 1) : nullptr;
        // Names are ruled out first because isLetter() sees only their first letter. The chord
        // letter keeps the normal weight, unlike names and glyphs.
        const bool chordLetter = !isModifier(c) && !isNamedKey(c) && isLetter(c) && prev && isModifier(*prev);

        TypesetRun run;
        run.text = c;
        if (chordLetter) {
            run.size = size * scale;
            run.design = Design::FontDesign::monospaced;
        } else if (isModifier(c) || isSymbolKey(c)) {
            run.size = size * scale;
            run.weight = QFont::DemiBold;
            run.design = Design::FontDesign::monospaced;
        } else {
            run.size = wordSize * scale;
            run.design = wordDesign;
        }

        // A modifier's name ends in "+", which needs no space after it.
        if (tightening && isASCIILetter(c) && !chordLetter && next && isASCIILetter(*next)) {
            // Kerning is a fraction of the word size 10.5, not of the key size: -0.84 at scale 1,
            // and -2.52 for the space below. A space beside a name such as "Ctrl+" keeps its full
            // width, as a longer unit is no ASCII letter.
            run.kerning = -0.08 * 10.5 * scale;
        } else if (tightening && c == u" " && prev && next && isASCIILetter(*prev) && isASCIILetter(*next)) {
            run.kerning = -0.24 * 10.5 * scale;
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

TypesetText typeset(const QString& hint, double size, bool compactWords, double scale)
{
    return TypesetText(typesetRuns(hint, size, compactWords, scale));
}

QStringList wrap(const QString& hint, double size, bool compactWords, double scale, double width)
{
    // The pieces between the places a line may break (Unicode's line
    // breaking: after spaces, and between the characters of Chinese and
    // Japanese but not before their closing punctuation), each with its
    // trailing space.
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, hint);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype at = finder.position();
        if (at > start)
            pieces.append(hint.mid(start, at - start));
        start = at;
    }

    QStringList lines;
    QString line;
    for (const QString& next : pieces) {
        // Measured without its trailing space, so a space at the end cannot push a line over the
        // width. The 0.01 absorbs rounding, and the test for an empty line lets a piece that is
        // too wide stand alone.
        const QString candidate = trimSpacesAndTabs(line + next);
        if (!line.isEmpty() && typeset(candidate, size, compactWords, scale).width() > width + 0.01) {
            lines.append(trimSpacesAndTabs(line));
            // The piece keeps its trailing space, which separates it from the next one if that
            // joins the line.
            line = next;
        } else {
            line += next;
        }
    }
    // A hint of nothing but blanks gives no lines at all.
    if (!trimSpacesAndTabs(line).isEmpty())
        lines.append(trimSpacesAndTabs(line));
    return lines;
}

std::optional<ShortcutChord> clickableChord(const QString& clause)
{
    const std::vector<Part> found = parts(clause);
    if (found.empty() || found.front().kind != Part::Kind::key)
        return std::nullopt;
    // A key in first place is not enough: the parser may still refuse it, and the clause is then
    // not clickable.
    return ShortcutChord::parse(found.front().string);
}

} // namespace KeyHint

namespace {

// Sizes are compared exactly in slotFor(), which works because runs of one kind get theirs from
// the same multiplication.
struct FontSlot {
    double size;
    QFont::Weight weight;
    Design::FontDesign design;
    QFont font;
    QFontMetricsF metrics;
};

// The few distinct fonts of a hint, made once per text.
const FontSlot& slotFor(std::vector<FontSlot>& slots, const TypesetRun& run)
{
    for (const FontSlot& slot : slots)
        if (slot.size == run.size && slot.weight == run.weight && slot.design == run.design)
            return slot;
    QFont font = Design::font(run.size, run.weight, run.design);
    slots.push_back(FontSlot{run.size, run.weight, run.design, font, QFontMetricsF(font)});
    // The reference holds only until the next call, which may grow the vector and move its slots.
    return slots.back();
}

} // namespace

TypesetText::TypesetText(std::vector<TypesetRun> runs) : m_runs(std::move(runs))
{
    std::vector<FontSlot> slots;
    // typesetRuns() uses at most three fonts: chord letters, names and glyphs, and words.
    slots.reserve(4);
    m_advances.reserve(m_runs.size());
    for (const TypesetRun& run : m_runs) {
        const FontSlot& slot = slotFor(slots, run);
        // A single unit is measured from the glyph cache, without shaping.
        const double width = run.text.size() == 1 ? slot.metrics.horizontalAdvance(run.text.at(0))
                                                  : slot.metrics.horizontalAdvance(run.text);
        const double advance = width + run.kerning;
        m_advances.push_back(advance);
        m_width += advance;
        // The largest ascent and descent of all runs apply, so mixed sizes share one baseline.
        m_ascent = std::max(m_ascent, slot.metrics.ascent());
        m_descent = std::max(m_descent, slot.metrics.descent());
    }
    // The last character's kerning adds no visible width.
    if (!m_runs.empty())
        m_width -= std::max(0.0, m_runs.back().kerning);
    // Negative kerning could take the sum below zero.
    m_width = std::max(0.0, m_width);
}

QString TypesetText::text() const
{
    QString result;
    for (const TypesetRun& run : m_runs)
        result += run.text;
    return result;
}

void TypesetText::draw(QPainter& painter, QPointF topLeft, const QColor& colour, std::optional<double> maxWidth) const
{
    if (m_runs.empty())
        return;
    painter.save();
    painter.setPen(colour);
    std::vector<FontSlot> slots;
    slots.reserve(4);
    // Half a pixel of overrun is tolerated: 100.4 in 100 is drawn whole.
    const bool cut = maxWidth && m_width > *maxWidth + 0.5;
    double ellipsisWidth = 0;
    if (cut) {
        const FontSlot& slot = slotFor(slots, m_runs.front());
        ellipsisWidth = slot.metrics.horizontalAdvance(QStringLiteral("…"));
    }
    const double baseline = topLeft.y() + m_ascent;
    double x = topLeft.x();
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const FontSlot& slot = slotFor(slots, m_runs[i]);
        // Each run must leave room for the ellipsis: with 50 available and an ellipsis of 8, a run
        // ending past 42 is replaced by it. If the first run already fails, the ellipsis stands
        // alone.
        if (cut && x + m_advances[i] - topLeft.x() > *maxWidth - ellipsisWidth) {
            painter.setFont(slot.font);
            painter.drawText(QPointF(x, baseline), QStringLiteral("…"));
            break;
        }
        painter.setFont(slot.font);
        painter.drawText(QPointF(x, baseline), m_runs[i].text);
        x += m_advances[i];
    }
    painter.restore();
}

} // namespace pelk
