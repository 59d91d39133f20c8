/*
 * Answers both kinds of request straight away with one and the same error, so a caller gets a
 * failed result, never a stream or card.
 */
#include "app/Platform/Linux/UnavailableLanguageModel.h"

namespace pelk {

Result<std::unique_ptr<LanguageModelProvider::Stream>> UnavailableLanguageModel::stream(const LanguageModelRequest&)
{
    return LanguageModelError(LanguageModelError::Code::other, "no on-device model on this system");
}

Result<GeneratedCard> UnavailableLanguageModel::card(std::string_view) const
{
    return LanguageModelError(LanguageModelError::Code::other, "no on-device model on this system");
}

} // namespace pelk
