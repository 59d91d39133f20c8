#pragma once

#include "core/Model/FieldType.h"

#include <array>

namespace pelk {

// What opening a field hands to the desktop.
enum class FieldLinkKind { none, mail, call, web };

// The look by which capture recognises a value of a kind.
enum class CaptureLook { none, mailAddress, phoneNumber, webAddress };

// What the application does with one kind of field: the editor names it and
// steps through the rows in order, footers name what opening it does, the
// panel opens its link, and capture guesses it by its look (trying rows in
// order, so an earlier look wins).
struct FieldTypeTraits {
    FieldType type;
    const char* nameKey; // the text that names the kind
    FieldLinkKind link;
    const char* openActionKey; // the text that names opening it; null when it has no link
    CaptureLook look;
};

// One row per kind, in the order of `allFieldTypes`.
inline constexpr std::array<FieldTypeTraits, allFieldTypes.size()> fieldTypeTraits = {{
    {FieldType::text, "fieldTypeName.text", FieldLinkKind::none, nullptr, CaptureLook::none},
    {FieldType::multilineText, "fieldTypeName.multilineText", FieldLinkKind::none, nullptr, CaptureLook::none},
    {FieldType::date, "fieldTypeName.date", FieldLinkKind::none, nullptr, CaptureLook::none},
    {FieldType::email, "fieldTypeName.email", FieldLinkKind::mail, "composeMailAction", CaptureLook::mailAddress},
    {FieldType::phone, "fieldTypeName.phone", FieldLinkKind::call, "callAction", CaptureLook::phoneNumber},
    {FieldType::url, "fieldTypeName.url", FieldLinkKind::web, "openLinkAction", CaptureLook::webAddress},
    {FieldType::accountNumber, "fieldTypeName.accountNumber", FieldLinkKind::none, nullptr, CaptureLook::none},
    {FieldType::identifier, "fieldTypeName.identifier", FieldLinkKind::none, nullptr, CaptureLook::none},
}};

const FieldTypeTraits& traits(FieldType type);

// The kind `step` rows away from `type`, wrapping at both ends: the order
// the editor's type key steps through.
FieldType cycledFieldType(FieldType type, int step);

} // namespace pelk
