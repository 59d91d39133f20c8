#pragma once

// Lookups in the loosely typed JSON of payloads and stored reports, shared
// by the files of CrashReports.
#include "core/Platform/Json.h"

#include <algorithm>

namespace pelk::CrashReportsJson {

// The value under `key` when `object` is an object holding it.
inline const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

inline bool isArrayOfObjects(const Json* value)
{
    return value && value->is_array()
           && std::all_of(value->begin(), value->end(), [](const Json& item) { return item.is_object(); });
}

// `value` when it is an array of objects only, else an empty array.
inline const Json& arrayOfObjects(const Json* value)
{
    static const Json empty = Json::array();
    return isArrayOfObjects(value) ? *value : empty;
}

} // namespace pelk::CrashReportsJson
