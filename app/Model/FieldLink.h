#pragma once

#include <QUrl>

#include <optional>

namespace pelk {

struct StashField;

// The link a field's value makes, for the panel to hand to the desktop: a
// mail message for an e-mail field, a call for a phone field, a web page for
// a URL field.
namespace FieldLink {

// None when the field's kind takes no link or its value makes none.
std::optional<QUrl> url(const StashField& field);

} // namespace FieldLink

} // namespace pelk
