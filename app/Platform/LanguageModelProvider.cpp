/*
 * Turns a failed generation into one line of English: a fixed phrase chosen by the error code,
 * then a colon and the model's own detail when there is one, otherwise the phrase alone.
 */
#include "app/Platform/LanguageModelProvider.h"

namespace pelk {

std::string LanguageModelError::description() const
{
    std::string text;
    switch (code) {
    case Code::exceededContextWindowSize:
        text = "the note exceeds the model's context window";
        break;
    case Code::guardrailViolation:
        text = "the model's guardrails refused the note";
        break;
    case Code::unsupportedLanguageOrLocale:
        text = "the model does not support the note's language";
        break;
    case Code::other:
        text = "the model failed to generate";
        break;
    }
    return detail.empty() ? text : text + ": " + detail;
}

} // namespace pelk
