// The plain text of an HTML flavour dropped onto the panel: one pass over
// the bytes, with no document built and nothing kept per open element.
#include "app/HUD/Roles/DroppedItems.h"

#include "app/HUD/Roles/DroppedItems+HtmlNames.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace pelk {

namespace {

bool isHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(char c) { return isAsciiAlpha(c) || isAsciiDigit(c); }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// What a numeric character reference stands for: code points no text may
// hold become U+FFFD, and 128 to 159 are read as Windows-1252, as browsers
// do for pages that wrote that code page's numbers.
char32_t referencedCharacter(std::uint32_t code)
{
    static constexpr std::array<char16_t, 32> windows1252{
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    if (code >= 0x80 && code <= 0x9F)
        return windows1252[code - 0x80];
    return code;
}

// The standard's named references, packed once at compile time into one
// run of name bytes and a sorted row per name: no pointer per name, so the
// table costs about 40 KB and no start-up work.
struct PackedName {
    std::uint16_t offset;
    std::uint8_t length;
    bool legacy;
    char32_t first;
    char16_t second;
};

constexpr std::size_t namedReferenceCount = htmlNamedReferences().size();
constexpr std::size_t namedReferenceBytes = [] {
    std::size_t bytes = 0;
    for (const HtmlNamedReference& reference : htmlNamedReferences())
        bytes += reference.name.size();
    return bytes;
}();

struct PackedNames {
    std::array<char, namedReferenceBytes> text;
    std::array<PackedName, namedReferenceCount> names;
    std::size_t longest;       // the longest name
    std::size_t longestLegacy; // the longest name read without ";"
};

constexpr PackedNames packedNames = [] {
    constexpr auto references = htmlNamedReferences();
    static_assert(std::is_sorted(references.begin(), references.end(),
                                 [](const auto& a, const auto& b) { return a.name < b.name; }));
    static_assert(std::adjacent_find(references.begin(), references.end(),
                                     [](const auto& a, const auto& b) { return a.name == b.name; })
                  == references.end());
    static_assert(namedReferenceBytes <= std::numeric_limits<std::uint16_t>::max());
    PackedNames packed{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < references.size(); ++i) {
        const HtmlNamedReference& reference = references[i];
        packed.names[i] = PackedName{static_cast<std::uint16_t>(at), static_cast<std::uint8_t>(reference.name.size()),
                                     reference.legacy, reference.first, reference.second};
        for (const char c : reference.name)
            packed.text[at++] = c;
        packed.longest = std::max(packed.longest, reference.name.size());
        if (reference.legacy)
            packed.longestLegacy = std::max(packed.longestLegacy, reference.name.size());
    }
    return packed;
}();

std::string_view nameOf(const PackedName& name) { return {packedNames.text.data() + name.offset, name.length}; }

const PackedName* namedReference(std::string_view name)
{
    const auto found = std::lower_bound(packedNames.names.begin(), packedNames.names.end(), name,
                                        [](const PackedName& a, std::string_view b) { return nameOf(a) < b; });
    return found != packedNames.names.end() && nameOf(*found) == name ? &*found : nullptr;
}

// What an element means to the text around it.
enum class Element {
    other,     // inline, or unknown: nothing
    block,     // a line of its own
    table,     // a table: a line of its own
    rowGroup,  // a group of a table's rows: a line of its own
    row,       // a table row: a line of its own
    cell,      // a table cell: a tab from the cell before it
    lineBreak, // <br>: a line break where it stands
    preformatted,
    // Elements whose content is never shown as text: read past whole.
    hidden,
};

Element elementNamed(std::string_view name)
{
    static const std::unordered_map<std::string_view, Element> elements = [] {
        std::unordered_map<std::string_view, Element> table;
        for (const std::string_view block :
             {"address", "article", "aside",  "blockquote", "body",    "caption", "center",   "dd",
              "details", "dialog",  "dir",    "div",        "dl",      "dt",      "fieldset", "figcaption",
              "figure",  "footer",  "form",   "h1",         "h2",      "h3",      "h4",       "h5",
              "h6",      "header",  "hgroup", "hr",         "html",    "legend",  "li",       "main",
              "menu",    "nav",     "ol",     "p",          "section", "summary", "ul"})
            table.emplace(block, Element::block);
        table.emplace("table", Element::table);
        for (const std::string_view group : {"tbody", "tfoot", "thead"})
            table.emplace(group, Element::rowGroup);
        table.emplace("tr", Element::row);
        table.emplace("td", Element::cell);
        table.emplace("th", Element::cell);
        table.emplace("br", Element::lineBreak);
        table.emplace("pre", Element::preformatted);
        table.emplace("listing", Element::preformatted);
        for (const std::string_view hidden :
             {"script", "style", "title", "textarea", "template", "iframe", "noembed", "noframes", "noscript", "xmp"})
            table.emplace(hidden, Element::hidden);
        return table;
    }();
    const auto found = elements.find(name);
    return found == elements.end() ? Element::other : found->second;
}

class HtmlReader {
public:
    HtmlReader(std::string_view html, std::size_t largest) : m_in(html), m_largest(largest)
    {
        // Text takes at most a fifth more bytes than the markup that carries
        // it (only "&nGt;" and "&nLt;" give more bytes than they take, six
        // for five): the reserve is never outgrown, and its untouched pages
        // cost nothing.
        m_out.reserve(std::min(html.size() + html.size() / 5, largest + 1));
    }

    std::optional<std::string> read()
    {
        std::size_t i = 0;
        if (m_in.substr(0, 3) == "\xEF\xBB\xBF")
            i = 3;
        while (i < m_in.size()) {
            const char c = m_in[i];
            if (c == '<') {
                i = tag(i);
            } else if (c == '&') {
                i = reference(i);
            } else if (isHtmlSpace(c)) {
                i = space(i);
            } else {
                std::size_t end = i + 1;
                while (end < m_in.size() && m_in[end] != '<' && m_in[end] != '&' && !isHtmlSpace(m_in[end]))
                    ++end;
                text(m_in.substr(i, end - i));
                i = end;
            }
            if (m_out.size() > m_largest)
                return std::nullopt;
        }
        return std::move(m_out);
    }

private:
    enum class Separator { none, space, tab, line };

    void separate(Separator separator) { m_pending = std::max(m_pending, separator); }

    // Puts down the separator owed before the next text; none at the start.
    void flushSeparator()
    {
        const Separator pending = m_pending;
        m_pending = Separator::none;
        if (m_out.empty() || pending == Separator::none)
            return;
        const char last = m_out.back();
        if (pending == Separator::line)
            m_out.push_back('\n');
        else if (pending == Separator::tab)
            m_out.push_back('\t');
        else if (last != '\n' && last != '\t' && last != ' ')
            m_out.push_back(' ');
    }

    void text(std::string_view run)
    {
        m_dropNewline = false;
        m_cellStart = false;
        m_rowStart = false;
        flushSeparator();
        m_out.append(run);
    }

    void character(char32_t code)
    {
        m_dropNewline = false;
        m_cellStart = false;
        m_rowStart = false;
        flushSeparator();
        appendUtf8(m_out, code);
    }

    // The tab before every cell of a row but its first. It is the text's,
    // not a separator: an empty cell still has its tab, so the cells after
    // it keep their columns. It stands where the last cell's text ended (a
    // space or a block's line there gives way), or after the row's line when
    // no text came since the row began (the cells before were empty).
    void cellTab()
    {
        if (m_rowStart)
            flushSeparator();
        m_pending = Separator::none;
        m_out.push_back('\t');
        m_dropNewline = false;
        m_rowStart = false;
    }

    std::size_t space(std::size_t i)
    {
        if (m_preformatted == 0) {
            separate(Separator::space);
            return i + 1;
        }
        const char c = m_in[i];
        // In <pre> lines end as written, CR LF and CR read as LF, and the
        // line break right after the start tag is not the text's.
        const bool lineEnd = c == '\n' || c == '\r';
        const std::size_t next = c == '\r' && i + 1 < m_in.size() && m_in[i + 1] == '\n' ? i + 2 : i + 1;
        if (lineEnd && m_dropNewline) {
            m_dropNewline = false;
            return next;
        }
        text(lineEnd ? std::string_view("\n") : c == '\t' ? std::string_view("\t") : std::string_view(" "));
        return next;
    }

    // "&...": a character reference, or an ampersand as written.
    std::size_t reference(std::size_t i)
    {
        std::size_t j = i + 1;
        if (j < m_in.size() && m_in[j] == '#') {
            ++j;
            const bool hex = j < m_in.size() && (m_in[j] == 'x' || m_in[j] == 'X');
            if (hex)
                ++j;
            const std::size_t digitsStart = j;
            std::uint32_t code = 0;
            while (j < m_in.size()
                   && (hex ? std::isxdigit(static_cast<unsigned char>(m_in[j])) != 0 : isAsciiDigit(m_in[j]))) {
                const char d = asciiLower(m_in[j]);
                const std::uint32_t value = isAsciiDigit(d) ? std::uint32_t(d - '0') : std::uint32_t(d - 'a' + 10);
                // Past the last code point the value only has to stay past it.
                code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + value, 0x110000);
                ++j;
            }
            if (j == digitsStart) {
                text("&");
                return i + 1;
            }
            if (j < m_in.size() && m_in[j] == ';')
                ++j;
            character(referencedCharacter(code));
            return j;
        }
        // The longest match the standard's table holds: the whole run of
        // letters and digits when ";" ends it, else the longest legacy name
        // it starts with ("&copy2024" reads "©2024", "&notit;" "¬it;").
        // Text only: attribute values, where a legacy name before "=" or a
        // letter stays as written, are never shown.
        while (j < m_in.size() && j - i <= packedNames.longest && isAsciiAlnum(m_in[j]))
            ++j;
        const std::string_view run = m_in.substr(i + 1, j - i - 1);
        const PackedName* found = nullptr;
        std::size_t end = j;
        if (j < m_in.size() && m_in[j] == ';' && !run.empty()) {
            found = namedReference(run);
            end = j + 1;
        }
        for (std::size_t length = std::min(run.size(), packedNames.longestLegacy); !found && length > 0; --length) {
            const PackedName* legacy = namedReference(run.substr(0, length));
            if (legacy && legacy->legacy) {
                found = legacy;
                end = i + 1 + length;
            }
        }
        if (!found) {
            text("&");
            return i + 1;
        }
        // A non-breaking space reads as a space, as copied text has it, but
        // one that never collapses.
        character(found->first == 0xA0 ? U' ' : found->first);
        if (found->second != 0)
            character(found->second);
        return end;
    }

    // Past the end of a tag whose name ends at `j`: attributes read over,
    // quoted values included, whatever they hold.
    std::size_t endOfTag(std::size_t j) const
    {
        while (j < m_in.size()) {
            const char c = m_in[j];
            if (c == '>')
                return j + 1;
            if (c == '=') {
                ++j;
                while (j < m_in.size() && isHtmlSpace(m_in[j]))
                    ++j;
                if (j < m_in.size() && (m_in[j] == '"' || m_in[j] == '\'')) {
                    const std::size_t close = m_in.find(m_in[j], j + 1);
                    if (close == std::string_view::npos)
                        return m_in.size();
                    j = close + 1;
                }
                continue;
            }
            ++j;
        }
        return m_in.size();
    }

    // Past "</name" and its tag, for an element whose content is never text;
    // the end of the document when it never closes.
    std::size_t pastClosing(std::size_t from, std::string_view name) const
    {
        std::size_t at = from;
        while ((at = m_in.find("</", at)) != std::string_view::npos) {
            const std::size_t start = at + 2;
            std::size_t k = 0;
            while (k < name.size() && start + k < m_in.size() && asciiLower(m_in[start + k]) == name[k])
                ++k;
            const std::size_t after = start + k;
            if (k == name.size()
                && (after == m_in.size() || isHtmlSpace(m_in[after]) || m_in[after] == '/' || m_in[after] == '>'))
                return endOfTag(after);
            at = start;
        }
        return m_in.size();
    }

    std::size_t tag(std::size_t i)
    {
        const std::size_t n = m_in.size();
        if (i + 1 >= n) {
            text("<");
            return n;
        }
        const char next = m_in[i + 1];
        if (next == '!') {
            // A comment ends at "-->" (searched from its first dash, so
            // "<!-->" ends at once); a doctype or other declaration at ">".
            if (m_in.substr(i + 2, 2) == "--") {
                const std::size_t close = m_in.find("-->", i + 2);
                return close == std::string_view::npos ? n : close + 3;
            }
            const std::size_t close = m_in.find('>', i + 2);
            return close == std::string_view::npos ? n : close + 1;
        }
        if (next == '?') {
            const std::size_t close = m_in.find('>', i + 2);
            return close == std::string_view::npos ? n : close + 1;
        }
        const bool closing = next == '/';
        const std::size_t nameStart = closing ? i + 2 : i + 1;
        if (nameStart >= n || !isAsciiAlpha(m_in[nameStart])) {
            if (!closing) {
                text("<");
                return i + 1;
            }
            // "</>" is nothing; "</ ..." a comment of sorts, to its ">".
            const std::size_t close = m_in.find('>', nameStart);
            return close == std::string_view::npos ? n : close + 1;
        }
        std::size_t j = nameStart;
        std::array<char, 16> name{};
        std::size_t length = 0;
        while (j < n && !isHtmlSpace(m_in[j]) && m_in[j] != '/' && m_in[j] != '>') {
            // A name longer than any this reader knows reads as unknown.
            if (length < name.size())
                name[length] = asciiLower(m_in[j]);
            ++length;
            ++j;
        }
        const std::string_view lowered(name.data(), std::min(length, name.size()));
        const Element element = length <= name.size() ? elementNamed(lowered) : Element::other;
        const std::size_t after = endOfTag(j);
        switch (element) {
        case Element::other:
            break;
        case Element::block:
            // A block at the start of a cell's text adds no line: the tab
            // between cells stands, as a browser's copy has it.
            if (!m_cellStart)
                separate(Separator::line);
            break;
        case Element::table:
            if (closing)
                m_tableDepth = std::max(0, m_tableDepth - 1);
            else
                m_tableDepth = std::min(m_tableDepth, std::numeric_limits<int>::max() - 1) + 1;
            separate(Separator::line);
            m_rowStart = true;
            // A table that ends inside another ends inside one of its
            // cells: the next cell of that row still owes its tab.
            m_rowHasCell = closing && m_tableDepth > 0;
            m_cellStart = false;
            break;
        case Element::rowGroup:
        case Element::row:
            separate(Separator::line);
            m_rowStart = true;
            m_rowHasCell = false;
            m_cellStart = false;
            break;
        case Element::cell:
            if (closing)
                break;
            if (m_rowHasCell)
                cellTab();
            m_rowHasCell = true;
            m_cellStart = true;
            break;
        case Element::lineBreak:
            // Even "</br>" breaks the line, as browsers read it.
            character(U'\n');
            break;
        case Element::preformatted:
            if (!m_cellStart)
                separate(Separator::line);
            if (closing) {
                m_preformatted = std::max(0, m_preformatted - 1);
            } else {
                m_preformatted = std::min(m_preformatted, std::numeric_limits<int>::max() - 1) + 1;
                m_dropNewline = true;
            }
            break;
        case Element::hidden:
            if (!closing)
                return pastClosing(after, lowered);
            break;
        }
        return after;
    }

    std::string_view m_in;
    std::size_t m_largest;
    std::string m_out;
    Separator m_pending = Separator::none;
    // How many <pre> elements are open: a count, not a stack.
    int m_preformatted = 0;
    // How many tables are open, so the end of one inside a cell returns to
    // the row around it: a count, not a stack.
    int m_tableDepth = 0;
    bool m_dropNewline = false;
    // Since the last text: a cell began and nothing else did (`m_cellStart`),
    // or a row or table began or ended (`m_rowStart`). Since the last row or
    // table began or ended, or since a table inside a cell ended: a cell
    // began (`m_rowHasCell`), so the next one owes a tab. Flags, not a
    // stack: nesting still costs nothing.
    bool m_cellStart = false;
    bool m_rowStart = false;
    bool m_rowHasCell = false;
};

} // namespace

std::optional<std::string> DroppedItems::plainTextOfUtf8Html(std::string_view html, std::size_t largestTextUtf8)
{
    return HtmlReader(html, largestTextUtf8).read();
}

std::optional<QString> DroppedItems::plainTextOfHtml(QByteArrayView html, std::size_t largestTextUtf8)
{
    // Decoded as Qt's own reading of the flavour does: by its byte order mark
    // or meta charset, else UTF-8. UTF-8 is read as it is; any other
    // encoding is made UTF-8 first.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(html);
    std::optional<std::string> text;
    const char* name = decoder.isValid() ? decoder.name() : nullptr;
    if (!name || std::strcmp(name, "UTF-8") == 0) {
        text = plainTextOfUtf8Html(std::string_view(html.data(), std::size_t(html.size())), largestTextUtf8);
    } else {
        QByteArray utf8 = QString(decoder.decode(html)).toUtf8();
        text = plainTextOfUtf8Html(std::string_view(utf8.constData(), std::size_t(utf8.size())), largestTextUtf8);
    }
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

} // namespace pelk
