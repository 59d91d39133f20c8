/*
 * Builds the text id of a row from its case and the identity it holds. `HUDRowList::indexOf` takes
 * these ids apart again, so prefixes, separators and UUID spelling must stay in step with its
 * table of forms.
 */
#include "app/Model/HUDRow.h"

namespace pelk {

namespace {

// Upper case is part of the id's form: the parser in the row list refuses a UUID with lower-case
// letters.
QString uuidText(const Uuid& id) { return QString::fromStdString(id.upper()); }

} // namespace

QString HUDRow::id() const
{
    // One overload for each case of `HUDRow::Value`. A case added there does not compile until it
    // has an id here.
    struct Visitor {
        QString operator()(const SectionHeader& h) const { return QStringLiteral("header:") + h.title; }
        QString operator()(const Field& f) const
        {
            return QStringLiteral("field:") + uuidText(f.cardID) + QLatin1Char(':') + uuidText(f.field.id);
        }
        QString operator()(const Card& c) const { return QStringLiteral("card:") + uuidText(c.card->id); }
        QString operator()(const Attachment& a) const
        {
            return QStringLiteral("att:") + uuidText(a.cardID) + QLatin1Char(':') + uuidText(a.attachment.id);
        }
        QString operator()(const ExternalFile& e) const
        {
            return QStringLiteral("file:") + QString::fromStdString(e.file.url.string());
        }
        QString operator()(const TrashLink&) const { return QStringLiteral("trash"); }
        QString operator()(const AllCardsLink&) const { return QStringLiteral("all"); }
        QString operator()(const Trashed& t) const { return QStringLiteral("trashed:") + uuidText(t.trashed->id()); }
        QString operator()(const Template& t) const { return QStringLiteral("template:") + t.cardTemplate.id; }
    };
    return std::visit(Visitor{}, value);
}

} // namespace pelk
