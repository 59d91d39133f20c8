/*
 * Turns a refusal into text; a value outside the enum gets the same sentence.
 */
#include "app/Model/StoreError.h"

namespace pelk {

std::string StoreError::description() const
{
    switch (code) {
    case Code::locked:
        return "the drawer is locked";
    }
    return "the drawer is locked";
}

} // namespace pelk
