#pragma once

#include "core/Model/FieldType.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace pelk {

class Strings;

// One field of a card begun from a template: its name (localised), its kind
// and whether it starts out sensitive.
struct TemplateField {
    QString name{};
    FieldType type = FieldType::text;
    bool isSensitive = false;
    friend bool operator==(const TemplateField&, const TemplateField&) = default;
};

// A built-in card template. Nothing about templates is stored in a drawer.
struct CardTemplate {
    QString id{};          // fixed; the template row's id is "template:" + id
    QString title{};       // localised; also the title of a card begun from it
    QStringList aliases{}; // search keywords in two languages
    std::vector<TemplateField> fields{};
    friend bool operator==(const CardTemplate&, const CardTemplate&) = default;

    // The seven templates in their fixed order, built anew at every call so
    // that texts follow the language `strings` speaks now.
    static std::vector<CardTemplate> all(const Strings& strings);
};

} // namespace pelk
