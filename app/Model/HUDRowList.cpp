/*
 * Serves a list of rows by index from one of two stores: ready rows, or search hits from which a
 * row is made on demand. Search hits are laid out as fields, files and cards, each section taking
 * one header row plus its hits, or no rows when empty. `at`, `kindAt` and `indexOf` each work out
 * that layout from the same section sizes, so a change to order or headers must be made in all
 * three. For lookups, an id is first parsed into an identity and then compared with rows or hits.
 */
#include "app/Model/HUDRowList.h"

#include <QStringView>

#include <algorithm>
#include <type_traits>

namespace pelk {

namespace {

// What a row id names, read once so that a list is searched by comparing
// identities, never by making each row's id text.
struct Identity {
    // The row case, as the index of its alternative in `HUDRow::Value`.
    std::size_t kind = 0;
    Uuid card;    // field, card, attachment, trashed
    Uuid item;    // the field or attachment
    QString text; // header title, file path, template id

    // None for text that has no known prefix or whose tail does not fit the prefix.
    static std::optional<Identity> parse(const QString& id);
    bool names(const HUDRow& row) const;
};

template <class Case> constexpr std::size_t kindOf() { return HUDRowList::kindOf<Case>(); }

// Ids write UUIDs in upper case only, so a lower-case one names no row.
std::optional<Uuid> uuidAt(QStringView text)
{
    if (text.size() != 36 || std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'a' && c <= u'z'; }))
        return std::nullopt;
    return Uuid::parse(text.toLatin1().toStdString());
}

// How the part of an id after its prefix reads.
enum class Tail { none, text, card, cardAndItem };

// One line of the id grammar. A row case without an entry below can be listed, but `indexOf` never
// finds it.
struct IdForm {
    QLatin1String prefix;
    std::size_t kind;
    Tail tail;
};

// "trashed:" before "trash", which begins it.
const IdForm idForms[] = {
    {QLatin1String("header:"), kindOf<HUDRow::SectionHeader>(), Tail::text},
    {QLatin1String("field:"), kindOf<HUDRow::Field>(), Tail::cardAndItem},
    {QLatin1String("card:"), kindOf<HUDRow::Card>(), Tail::card},
    {QLatin1String("att:"), kindOf<HUDRow::Attachment>(), Tail::cardAndItem},
    {QLatin1String("file:"), kindOf<HUDRow::ExternalFile>(), Tail::text},
    {QLatin1String("trashed:"), kindOf<HUDRow::Trashed>(), Tail::card},
    {QLatin1String("trash"), kindOf<HUDRow::TrashLink>(), Tail::none},
    {QLatin1String("all"), kindOf<HUDRow::AllCardsLink>(), Tail::none},
    {QLatin1String("template:"), kindOf<HUDRow::Template>(), Tail::text},
};

std::optional<Identity> Identity::parse(const QString& id)
{
    // The first prefix that fits decides, and a bad tail ends the parse with none instead of
    // trying later forms. Were "trash" listed first, "trashed:<card>" would match it, leave
    // "ed:<card>" as its tail and be refused.
    const QStringView view(id);
    for (const IdForm& form : idForms) {
        if (!view.startsWith(form.prefix))
            continue;
        const QStringView tail = view.sliced(form.prefix.size());
        Identity out;
        out.kind = form.kind;
        switch (form.tail) {
        case Tail::none:
            // The whole id must be the prefix: "trash" is accepted, "trashcan" is not.
            return tail.isEmpty() ? std::optional(out) : std::nullopt;
        case Tail::text:
            // Taken whole, so a title or path may itself hold colons.
            out.text = tail.toString();
            return out;
        case Tail::card: {
            const auto card = uuidAt(tail);
            if (!card)
                return std::nullopt;
            out.card = *card;
            return out;
        }
        // Two UUIDs of 36 characters and the colon between them make 73. The length is tested
        // first because reading position 36 needs it; the item then starts at 37.
        case Tail::cardAndItem: {
            // "<card>:<item>"
            if (tail.size() != 73 || tail[36] != u':')
                return std::nullopt;
            const auto card = uuidAt(tail.first(36));
            const auto item = uuidAt(tail.sliced(37));
            if (!card || !item)
                return std::nullopt;
            out.card = *card;
            out.item = *item;
            return out;
        }
        }
    }
    return std::nullopt;
}

bool Identity::names(const HUDRow& row) const
{
    // Only a row of the same case goes on, so a header and a template with equal text are never
    // confused.
    if (row.value.index() != kind)
        return false;
    // A case without a branch of its own falls to the last `else` and matches on its kind alone,
    // so a new case that can occur more than once needs a branch.
    return std::visit(
        [this](const auto& value) {
            using Case = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Case, HUDRow::SectionHeader>)
                return value.title == text;
            else if constexpr (std::is_same_v<Case, HUDRow::Field>)
                return value.field.id == item && value.cardID == card;
            else if constexpr (std::is_same_v<Case, HUDRow::Card>)
                return value.card->id == card;
            else if constexpr (std::is_same_v<Case, HUDRow::Attachment>)
                return value.attachment.id == item && value.cardID == card;
            else if constexpr (std::is_same_v<Case, HUDRow::ExternalFile>)
                // As the id reads it, so that a path in no valid encoding
                // still finds its row.
                return QString::fromStdString(value.file.url.string()) == text;
            else if constexpr (std::is_same_v<Case, HUDRow::Trashed>)
                return value.trashed->id() == card;
            else if constexpr (std::is_same_v<Case, HUDRow::Template>)
                return value.cardTemplate.id == text;
            else
                return true; // the two links: one of each at most
        },
        row.value);
}

// A section's rows: a header over its hits, or nothing without hits.
std::size_t withHeader(std::size_t hits) { return hits == 0 ? 0 : hits + 1; }

HUDRow header(const QString& title) { return HUDRow{HUDRow::SectionHeader{title}}; }

// The first rank in `hits` at which `found` answers true.
template <class Hit, class Test> std::optional<std::size_t> firstHit(const CardSearch::HitList<Hit>& hits, Test found)
{
    // The rank counts hits from 0, without the section's header; callers turn it into a row index.
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (found(hits[i]))
            return i;
    return std::nullopt;
}

} // namespace

HUDRowList::HUDRowList(HUDRows rows) : m_rows(std::move(rows)) { }

HUDRowList HUDRowList::searchSections(CardSearch::Results results, SectionTitles titles)
{
    Search search{std::move(results), std::move(titles), std::nullopt};
    // Read from the moved-to results, as the parameter has been moved from by now.
    search.scratchAt = search.results.cards.scratchRank();
    HUDRowList list;
    list.m_rows = std::move(search);
    return list;
}

std::size_t HUDRowList::Search::fieldRows() const { return withHeader(results.fields.size()); }

std::size_t HUDRowList::Search::fileRows() const { return withHeader(results.attachments.size()); }

// The scratch card is taken off before the header is counted: when it is the only card hit, 1 - 1
// leaves 0 and the section vanishes, header and all.
std::size_t HUDRowList::Search::cardRows() const { return withHeader(results.cards.size() - (scratchAt ? 1 : 0)); }

// With 2 field hits, no files and 3 card hits of which the scratch card is rank 1, the sections
// take 3, 0 and 3 rows. Index 5 becomes 2 within the cards, thus rank 1, which steps over the
// scratch card to hit 2.
HUDRow HUDRowList::Search::at(std::size_t index) const
{
    if (index < fieldRows()) {
        if (index == 0)
            return header(titles.fields);
        const FieldHit hit = results.fields[index - 1];
        return HUDRow{HUDRow::Field{hit.cardID(), hit.field()}};
    }
    // From here the index counts from the start of the next section. An empty section has 0 rows,
    // so its test fails and its subtraction changes nothing.
    index -= fieldRows();
    if (index < fileRows()) {
        if (index == 0)
            return header(titles.files);
        const AttachmentHit hit = results.attachments[index - 1];
        return HUDRow{HUDRow::Attachment{hit.cardID(), hit.attachment()}};
    }
    index -= fileRows();
    // No bound is checked here. With an index below `size()`, this point is reached only when the
    // cards section has rows.
    if (index == 0)
        return header(titles.cards);
    std::size_t rank = index - 1;
    // Ranks at or past the scratch card move up by one, so its place is skipped without copying
    // the hit list.
    if (scratchAt && rank >= *scratchAt)
        ++rank;
    return HUDRow{HUDRow::Card{results.cards[rank]}};
}

// The same walk as `at`, without touching a hit. The scratch card needs no care here, since
// `cardRows` already leaves it out and the rest are of one kind.
std::size_t HUDRowList::Search::kindAt(std::size_t index) const
{
    if (index < fieldRows())
        return index == 0 ? kindOf<HUDRow::SectionHeader>() : kindOf<HUDRow::Field>();
    index -= fieldRows();
    if (index < fileRows())
        return index == 0 ? kindOf<HUDRow::SectionHeader>() : kindOf<HUDRow::Attachment>();
    index -= fileRows();
    return index == 0 ? kindOf<HUDRow::SectionHeader>() : kindOf<HUDRow::Card>();
}

std::size_t HUDRowList::size() const
{
    // A default-made list holds the first alternative, an empty vector, and so has size 0.
    if (const auto* rows = std::get_if<HUDRows>(&m_rows))
        return rows->size();
    return std::get<Search>(m_rows).size();
}

HUDRow HUDRowList::at(std::size_t index) const
{
    if (const auto* rows = std::get_if<HUDRows>(&m_rows))
        return (*rows)[index];
    return std::get<Search>(m_rows).at(index);
}

std::size_t HUDRowList::kindAt(std::size_t index) const
{
    if (const auto* rows = std::get_if<HUDRows>(&m_rows))
        return (*rows)[index].value.index();
    return std::get<Search>(m_rows).kindAt(index);
}

std::optional<std::size_t> HUDRowList::indexOf(const QString& id) const
{
    // Parsed once ahead of the search, so malformed text costs no walk through the rows.
    const std::optional<Identity> wanted = Identity::parse(id);
    if (!wanted)
        return std::nullopt;

    if (const auto* rows = std::get_if<HUDRows>(&m_rows)) {
        // The first match wins should two rows share an identity.
        for (std::size_t i = 0; i < rows->size(); ++i)
            if (wanted->names((*rows)[i]))
                return i;
        return std::nullopt;
    }

    const Search& search = std::get<Search>(m_rows);
    // The rows at which the file and card headers stand, when shown. With 2 field hits and 1 file
    // hit these are 3 and 5.
    const std::size_t fileStart = search.fieldRows();
    const std::size_t cardStart = fileStart + search.fileRows();
    // Turns a rank within a section into a row index; the 1 is the section's header.
    auto after = [](std::size_t start, std::optional<std::size_t> rank) -> std::optional<std::size_t> {
        if (!rank)
            return std::nullopt;
        return start + 1 + *rank;
    };
    switch (wanted->kind) {
    // A title counts only while its section has rows. An empty section has no header, and its
    // start is where the next section begins.
    case kindOf<HUDRow::SectionHeader>():
        if (search.fieldRows() > 0 && wanted->text == search.titles.fields)
            return 0;
        if (search.fileRows() > 0 && wanted->text == search.titles.files)
            return fileStart;
        if (search.cardRows() > 0 && wanted->text == search.titles.cards)
            return cardStart;
        return std::nullopt;
    case kindOf<HUDRow::Field>():
        return after(0, firstHit(search.results.fields, [&](const FieldHit& hit) {
                         return hit.cardID() == wanted->card && hit.field().id == wanted->item;
                     }));
    case kindOf<HUDRow::Attachment>():
        return after(fileStart, firstHit(search.results.attachments, [&](const AttachmentHit& hit) {
                         return hit.cardID() == wanted->card && hit.attachment().id == wanted->item;
                     }));
    case kindOf<HUDRow::Card>(): {
        if (search.cardRows() == 0)
            return std::nullopt;
        auto rank =
            firstHit(search.results.cards, [&](const CardSearch::CardRef& card) { return card->id == wanted->card; });
        // The scratch card can be among the hits but has no row, so its id finds nothing. `rank`
        // holds a value here, so an absent `scratchAt` never equals it.
        if (!rank || rank == search.scratchAt)
            return std::nullopt;
        // Undoes the step in `at`: with the scratch card at rank 1, hit 2 is the second card
        // shown, rank 1.
        if (search.scratchAt && *rank > *search.scratchAt)
            --*rank;
        return after(cardStart, rank);
    }
    // Links, external files, trashed cards and templates do not occur among search sections.
    default:
        return std::nullopt;
    }
}

HUDRows HUDRowList::toVector() const
{
    if (const auto* rows = std::get_if<HUDRows>(&m_rows))
        return *rows;
    // Makes every row of the search, the cost that the other calls avoid.
    HUDRows out;
    const std::size_t n = size();
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(at(i));
    return out;
}

} // namespace pelk
