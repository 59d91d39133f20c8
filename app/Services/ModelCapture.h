#pragma once

#include "app/Platform/LanguageModelProvider.h"

#include "core/Model/StashCard.h"
#include "core/Platform/Error.h"
#include "core/Platform/Time.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace pelk {

class Strings;

// Why a read of the on-device model gave no card of its own.
struct ModelCaptureError final : ErrorInfo {
    enum class Code {
        // The model produced no output in time, fell silent, or ended
        // without any content.
        stalled,
        // The model could not be used when the read began.
        unavailable,
        // The read was stopped.
        cancelled,
    };
    Code code;
    LanguageModelProvider::Availability availability = LanguageModelProvider::Availability::available;

    explicit ModelCaptureError(Code c, LanguageModelProvider::Availability a = {}) : code(c), availability(a) { }
    std::string description() const override;
};

// A capture structured by the on-device language model: the request it is
// given, the card made of its answer, and the texts for an unavailable model
// and for each failure. The read itself is `ModelCaptureRead`.
namespace ModelCapture {

// The fixed instructions of every read.
extern const std::string_view instructions;
// The generated card and field records with the descriptions the model
// reads.
std::vector<GenerationSchema> schemas();
// The request for a note: the note is the prompt, the schema goes along.
LanguageModelRequest request(std::string note);

// Output must begin within 20 s; after that, outputs may be up to 5 s
// apart. The watchdog looks every 0.25 s.
inline constexpr double firstOutputLimit = 20.0;
inline constexpr double outputGapLimit = 5.0;
inline constexpr double watchdogStep = 0.25;

// The card of the model's answer: fields with a blank value dropped (none
// left gives the rule-based card of `note`), names, values, title and
// keywords trimmed of white space only, every field plain text.
StashCard card(const Strings& strings, const GeneratedCard& generated, std::string_view note, const Clock& clock);

// Why the model cannot be used, the empty text when it can.
QString unavailableReason(const Strings& strings, LanguageModelProvider::Availability availability);
// The footer's text for a failed read, with the pointer to the rule-based
// path appended.
QString reason(const Strings& strings, const Error& error);

} // namespace ModelCapture

} // namespace pelk
