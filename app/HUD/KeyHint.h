#pragma once

#include "app/Design/Widgets/DesignFont.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace pelk {

struct ShortcutChord;

// Replays a chord clicked in a key hint through the panel's key handling;
// empty where no view above installed one.
using PerformShortcut = std::function<void(const ShortcutChord&)>;

// A hint text as laid out for drawing: one run per character, each with its
// own font and the extra advance after it.
struct TypesetRun {
    QString text;
    double size = 0; // logical pixels, the scale applied
    QFont::Weight weight = QFont::Normal;
    Design::FontDesign design = Design::FontDesign::standard;
    double kerning = 0;

    friend bool operator==(const TypesetRun&, const TypesetRun&) = default;
};

// A typeset hint, measured with the fonts of its runs.
class TypesetText {
public:
    TypesetText() = default;
    explicit TypesetText(std::vector<TypesetRun> runs);

    const std::vector<TypesetRun>& runs() const { return m_runs; }
    bool isEmpty() const { return m_runs.empty(); }
    double width() const { return m_width; }
    double ascent() const { return m_ascent; }
    double height() const { return m_ascent + m_descent; }
    // The whole text as one string.
    QString text() const;
    // Draws from `topLeft` in `colour`; with `maxWidth` the text stops there
    // and ends in an ellipsis.
    void draw(QPainter& painter, QPointF topLeft, const QColor& colour,
              std::optional<double> maxWidth = std::nullopt) const;

private:
    std::vector<TypesetRun> m_runs;
    std::vector<double> m_advances;
    double m_width = 0;
    double m_ascent = 0;
    double m_descent = 0;
};

// The grammar and typesetting of key hints: clauses joined by " · ", each a
// sequence of chords (modifier and key glyphs, "space", "esc") and words.
namespace KeyHint {

struct Part {
    enum class Kind { key, text };
    Kind kind = Kind::text;
    QString string;

    static Part key(QString s) { return {Kind::key, std::move(s)}; }
    static Part text(QString s) { return {Kind::text, std::move(s)}; }
    friend bool operator==(const Part&, const Part&) = default;
};

QStringList clauses(const QString& hint);
std::vector<Part> parts(const QString& clause);
// Every character with its font and kerning; `size` is before the scale
// `scale` (the interface scale), which it applies itself.
std::vector<TypesetRun> typesetRuns(const QString& hint, double size, bool compactWords, double scale);
TypesetText typeset(const QString& hint, double size, bool compactWords, double scale);
// The hint broken into lines no wider than `width` where it can be: after a
// space, or between two characters of a script written without spaces
// (never before its punctuation). A key's name stays whole; a word wider
// than the width stands on a line of its own.
QStringList wrap(const QString& hint, double size, bool compactWords, double scale, double width);
// The chord a click on the clause performs: its first part when that is a
// key the chord parser accepts; none otherwise.
std::optional<ShortcutChord> clickableChord(const QString& clause);

} // namespace KeyHint

} // namespace pelk
