#pragma once

#include "core/Platform/Uuid.h"

#include <cstddef>
#include <functional>

namespace pelk {

// Which input of the card editor has the keyboard: the title, the keywords,
// a field's name or value (by the field's id), or a stored attachment (by
// its id). Equal when the same case with the same id.
class EditFocus {
public:
    // In this order; the hash feeds a case's position first.
    enum class Kind { title, keywords, fieldName, fieldValue, attachment };

    EditFocus() = default; // the title
    static EditFocus title() { return {}; }
    static EditFocus keywords() { return EditFocus(Kind::keywords, {}); }
    static EditFocus fieldName(const Uuid& fieldID) { return EditFocus(Kind::fieldName, fieldID); }
    static EditFocus fieldValue(const Uuid& fieldID) { return EditFocus(Kind::fieldValue, fieldID); }
    static EditFocus attachment(const Uuid& attachmentID) { return EditFocus(Kind::attachment, attachmentID); }

    Kind kind() const { return m_kind; }
    // The field's or the attachment's id; nil for the title and the keywords.
    const Uuid& id() const { return m_id; }
    bool isField() const { return m_kind == Kind::fieldName || m_kind == Kind::fieldValue; }

    friend bool operator==(const EditFocus&, const EditFocus&) = default;

private:
    EditFocus(Kind kind, const Uuid& id) : m_kind(kind), m_id(id) { }

    Kind m_kind = Kind::title;
    Uuid m_id{};
};

} // namespace pelk

template <> struct std::hash<pelk::EditFocus> {
    std::size_t operator()(const pelk::EditFocus& focus) const noexcept;
};
