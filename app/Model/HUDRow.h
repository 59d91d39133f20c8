#pragma once

#include "app/Model/CardList.h"
#include "app/Model/CardTemplate.h"
#include "app/Model/RecentFile.h"

#include "core/Model/StashAttachment.h"
#include "core/Model/StashField.h"
#include "core/Platform/Uuid.h"

#include <QString>

#include <variant>

namespace pelk {

// One line of a list the panel shows. Its `id` names what the row stands
// for, never content that changes (a renamed field keeps its row id), so the
// panel keeps its selection across rebuilds; UUIDs in ids are upper-case.
struct HUDRow {
    struct SectionHeader {
        QString title; // localised
        friend bool operator==(const SectionHeader&, const SectionHeader&) = default;
    };
    struct Field {
        Uuid cardID;
        StashField field;
        friend bool operator==(const Field&, const Field&) = default;
    };
    struct Card {
        SharedCard card;
        friend bool operator==(const Card& a, const Card& b) { return *a.card == *b.card; }
    };
    struct Attachment {
        Uuid cardID;
        StashAttachment attachment;
        friend bool operator==(const Attachment&, const Attachment&) = default;
    };
    struct ExternalFile {
        RecentFile file;
        friend bool operator==(const ExternalFile&, const ExternalFile&) = default;
    };
    struct TrashLink {
        int count = 0;
        friend bool operator==(const TrashLink&, const TrashLink&) = default;
    };
    struct AllCardsLink {
        int count = 0;
        friend bool operator==(const AllCardsLink&, const AllCardsLink&) = default;
    };
    struct Trashed {
        SharedTrashedCard trashed;
        friend bool operator==(const Trashed& a, const Trashed& b) { return *a.trashed == *b.trashed; }
    };
    struct Template {
        CardTemplate cardTemplate;
        friend bool operator==(const Template&, const Template&) = default;
    };

    using Value =
        std::variant<SectionHeader, Field, Card, Attachment, ExternalFile, TrashLink, AllCardsLink, Trashed, Template>;
    Value value;

    // "header:<title>", "field:<card>:<field>", "card:<card>",
    // "att:<card>:<attachment>", "file:<path>", "trash", "all",
    // "trashed:<card>", "template:<id>".
    QString id() const;

    template <class T> const T* as() const { return std::get_if<T>(&value); }
    template <class T> bool is() const { return std::holds_alternative<T>(value); }

    friend bool operator==(const HUDRow&, const HUDRow&) = default;
};

using HUDRows = std::vector<HUDRow>;

} // namespace pelk
