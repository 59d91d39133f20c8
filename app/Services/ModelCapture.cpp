/*
 * Prepares what the on-device model is asked and turns what comes back into a card or a message. A
 * note enters through the request, which carries fixed instructions and two schemas. The answer
 * then goes through the card builder, which hands over to the rule-based parser when no usable
 * field is left. Two further functions map an availability or an error to a key in the string
 * table. The functions keep no state between calls and work from their arguments and the constant
 * instructions.
 */
#include "app/Services/ModelCapture.h"

#include "app/Design/Strings.h"
#include "app/Model/CaptureParser.h"

#include "core/Platform/Unicode.h"

namespace pelk {

std::string ModelCaptureError::description() const
{
    switch (code) {
    case Code::stalled:
        return "the model stopped producing output";
    case Code::unavailable:
        return "the on-device model is unavailable";
    case Code::cancelled:
        return "the model read was cancelled";
    }
    // The switch has no default, so a compiler can warn about a forgotten enumerator; this return
    // covers a value outside the enum.
    return {};
}

namespace ModelCapture {

const std::string_view instructions =
    "Extract the pieces of information in the note as labelled fields. Copy every value from the note without "
    "translating, summarising or rephrasing it, and keep the note's own language. Do not invent fields that are "
    "not in the note.";

// The first schema refers to the second by name, in the type `list of Field`, so a rename has to
// be made in both places.
std::vector<GenerationSchema> schemas()
{
    return {
        {.name = "Card",
         .properties = {{.name = "title",
                         .type = "text",
                         .description = "Short name for this card, 1-4 words, in the same language as the note"},
                        {.name = "keywords",
                         .type = "list of text",
                         .description = "Search keywords, in the same language as the note"},
                        {.name = "fields", .type = "list of Field"}}},
        {.name = "Field",
         .properties = {{.name = "name",
                         .type = "text",
                         .description = "Label for this piece of information, in the same language as the note"},
                        {.name = "value",
                         .type = "text",
                         .description = "The value, copied from the note without translating or rephrasing it"},
                        {.name = "isSensitive",
                         .type = "truth value",
                         .description = "True only for passwords, account numbers and ID numbers"}}},
    };
}

LanguageModelRequest request(std::string note)
{
    return {.instructions = std::string(instructions),
            .prompt = std::move(note),
            .schemas = schemas(),
            .includeSchemaInPrompt = true};
}

StashCard card(const Strings& strings, const GeneratedCard& generated, std::string_view note, const Clock& clock)
{
    std::vector<StashField> fields;
    for (const GeneratedCard::Field& field : generated.fields) {
        // The blank test uses the wider trim, so a value of nothing but spaces and line breaks is
        // dropped, while the narrower trim below leaves line breaks at the ends of a kept value.
        if (Unicode::trimmingSpacesAndLineBreaks(field.value).empty())
            continue;
        // Types are left to the editor's save, which guesses unsettled ones.
        fields.push_back({.name = std::string(Unicode::trimmingSpaces(field.name)),
                          .value = std::string(Unicode::trimmingSpaces(field.value)),
                          .type = FieldType::text,
                          .isSensitive = field.isSensitive});
    }
    // A title and keywords alone do not make a card: without a field the whole answer is discarded
    // and only the note counts.
    if (fields.empty())
        return CaptureParser::card(strings, note, clock);

    StashCard made;
    made.title = std::string(Unicode::trimmingSpaces(generated.title));
    // Blank keywords are skipped; repeated ones are kept in the order given.
    for (const std::string& keyword : generated.keywords) {
        const std::string_view alias = Unicode::trimmingSpaces(keyword);
        if (!alias.empty())
            made.aliases.emplace_back(alias);
    }
    made.fields = std::move(fields);
    made.createdAt = clock.now();
    return made;
}

QString unavailableReason(const Strings& strings, LanguageModelProvider::Availability availability)
{
    using Availability = LanguageModelProvider::Availability;
    switch (availability) {
    case Availability::available:
        return {};
    case Availability::deviceNotEligible:
        return strings.say("modelUnsupportedComputer");
    case Availability::intelligenceNotEnabled:
        return strings.say("modelIntelligenceOff");
    case Availability::modelNotReady:
        return strings.say("modelDownloading");
    // Leaves the switch for the general text below, which a value outside the enum gets as well.
    case Availability::other:
        break;
    }
    return strings.say("modelUnavailable");
}

QString reason(const Strings& strings, const Error& error)
{
    // The general key stands unless a more specific one replaces it. A ModelCaptureError with code
    // `unavailable`, for instance, fails the first test and is no LanguageModelError, so it ends
    // as "modelCouldNotRead" followed by "modelFallback".
    const char* key = "modelCouldNotRead";
    if (error.is<ModelCaptureError>(ModelCaptureError::Code::stalled)) {
        key = "modelStalled";
    } else if (const auto* refusal = error.as<LanguageModelError>()) {
        switch (refusal->code) {
        case LanguageModelError::Code::exceededContextWindowSize:
            key = "modelTooLong";
            break;
        case LanguageModelError::Code::guardrailViolation:
            key = "modelWouldNotAnswer";
            break;
        case LanguageModelError::Code::unsupportedLanguageOrLocale:
            key = "modelLanguageRefused";
            break;
        case LanguageModelError::Code::other:
            break;
        }
    }
    // The two texts are joined without a separator, so a space between them has to come from the
    // strings.
    return strings.say(key) + strings.say("modelFallback");
}

} // namespace ModelCapture

} // namespace pelk
