/*
 * Looks up a field kind's row in the traits table and steps from row to row, both through one
 * linear search.
 */
#include "app/Design/FieldTypeTraits.h"

#include <cstddef>

namespace pelk {

namespace {

constexpr bool rowsFollowAllFieldTypes()
{
    for (std::size_t i = 0; i < fieldTypeTraits.size(); ++i)
        if (fieldTypeTraits[i].type != allFieldTypes[i])
            return false;
    return true;
}
static_assert(rowsFollowAllFieldTypes(), "a row for every kind, in the order of allFieldTypes");

std::size_t rowOf(FieldType type)
{
    for (std::size_t i = 0; i < fieldTypeTraits.size(); ++i)
        if (fieldTypeTraits[i].type == type)
            return i;
    // A kind without a row gets the first one, text, so the index stays in range.
    return 0;
}

} // namespace

const FieldTypeTraits& traits(FieldType type) { return fieldTypeTraits[rowOf(type)]; }

FieldType cycledFieldType(FieldType type, int step)
{
    const auto count = static_cast<std::ptrdiff_t>(fieldTypeTraits.size());
    const auto at = static_cast<std::ptrdiff_t>(rowOf(type));
    // C++ remainders keep the dividend's sign, hence the added count: with 8 rows, step -1 from
    // row 0 gives -1, then 7.
    return fieldTypeTraits[static_cast<std::size_t>(((at + step) % count + count) % count)].type;
}

} // namespace pelk
