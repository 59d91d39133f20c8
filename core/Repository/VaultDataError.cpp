/*
 * Builds the errors for stored data that cannot be read back or is not there, and puts them into
 * words. Each factory sets the code and just the members that code uses, and the description
 * chosen by that code reads no others.
 */
#include "core/Repository/VaultDataError.h"

namespace pelk {

VaultDataError VaultDataError::malformedUUID(std::string table, std::string column, std::string value)
{
    VaultDataError e(Code::malformedUUID);
    e.table = std::move(table);
    e.column = std::move(column);
    e.value = std::move(value);
    return e;
}

VaultDataError VaultDataError::unknownFieldType(std::string value)
{
    VaultDataError e(Code::unknownFieldType);
    e.value = std::move(value);
    return e;
}

VaultDataError VaultDataError::missingScratchItem(Uuid id)
{
    VaultDataError e(Code::missingScratchItem);
    e.id = id;
    return e;
}

VaultDataError VaultDataError::missingCard(Uuid id)
{
    VaultDataError e(Code::missingCard);
    e.id = id;
    return e;
}

VaultDataError VaultDataError::fieldOfAnotherCard(Uuid id)
{
    VaultDataError e(Code::fieldOfAnotherCard);
    e.id = id;
    return e;
}

std::string VaultDataError::description() const
{
    switch (code) {
    case Code::malformedUUID:
        // For table "card", column "id" and value "x" this gives "card.id is not a UUID: x".
        return table + "." + column + " is not a UUID: " + value;
    case Code::unknownFieldType:
        return "field.type is not a type this build knows: " + value;
    case Code::missingScratchItem:
        return "the scratch area has no item " + id.upper();
    case Code::missingCard:
        return "the drawer has no card " + id.upper();
    case Code::missingRevision:
        return "meta has no readable revision";
    case Code::fieldOfAnotherCard:
        return "field " + id.upper() + " belongs to another card";
    }
    // Reached only by a code outside the enumeration, as each enumerator returns above.
    return "meta has no readable revision";
}

} // namespace pelk
