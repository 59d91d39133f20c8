#pragma once

#include <QString>

#include <cstddef>

namespace pelk {

class Strings;

struct StashField;

// Footer texts the controller builds from a value.
namespace FooterTexts {

// The message for a drop whose saving failed, by the number of files it
// held (its own plus one taken from the scratch card): none, one or more.
QString dropFailure(const Strings& strings, std::size_t fileCount);

// The short name of a scratch item in footer messages: the first line of
// the value that is not empty (lines end at any line or paragraph break),
// cut to 18 characters and an ellipsis when longer; spaces stay. The
// generic "text" when the value has no such line.
QString scratchLabel(const Strings& strings, const StashField& field);

} // namespace FooterTexts

} // namespace pelk
