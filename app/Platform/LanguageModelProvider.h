#pragma once

#include "core/Platform/Error.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// Why the on-device model failed to generate.
struct LanguageModelError final : ErrorInfo {
    enum class Code { exceededContextWindowSize, guardrailViolation, unsupportedLanguageOrLocale, other };
    Code code;
    std::string detail; // what the model said, for the log; may be empty

    explicit LanguageModelError(Code c, std::string d = {}) : code(c), detail(std::move(d)) { }
    std::string description() const override;
};

// A record type the model is asked to generate: its properties in order,
// each described to the model in words.
struct GenerationSchema {
    struct Property {
        std::string name;
        std::string type; // "text", "truth value", "list of text", "list of <record>"
        std::optional<std::string> description{};
    };
    std::string name;
    std::optional<std::string> description{};
    std::vector<Property> properties{};
};

// One read: a fresh session with these instructions and no tools, default
// generation options, the prompt, and the record to generate (the first
// schema; the others are the records it nests).
struct LanguageModelRequest {
    std::string instructions;
    std::string prompt;
    std::vector<GenerationSchema> schemas;
    bool includeSchemaInPrompt = true;
};

// The card a read generates.
struct GeneratedCard {
    struct Field {
        std::string name;
        std::string value;
        bool isSensitive = false;
    };
    std::string title;
    std::vector<std::string> keywords;
    std::vector<Field> fields;
};

// The system's on-device language model. Linux has none: its backend says
// so, and the read path runs against a scripted model in tests.
class LanguageModelProvider {
public:
    enum class Availability { available, deviceNotEligible, intelligenceNotEnabled, modelNotReady, other };

    // What the model has generated so far.
    struct Snapshot {
        // The entries of the partial card's field list, none while the list
        // has not begun.
        std::optional<std::size_t> fieldCount{};
        std::string rawContent{}; // the generated content so far
    };

    // The snapshots of one read, in order.
    class Stream {
    public:
        virtual ~Stream() = default;
        // Blocks until the next snapshot; none when the response is complete
        // or the stream was cancelled; a LanguageModelError when generation
        // failed. Called from one worker thread.
        virtual Result<std::optional<Snapshot>> next() = 0;
        // Ends the read: a waiting or later `next` returns none promptly.
        // Callable from any thread, more than once.
        virtual void cancel() = 0;
    };

    virtual ~LanguageModelProvider() = default;

    // Asked afresh each time: a model can finish downloading or be turned off
    // while the application runs. Any thread.
    virtual Availability availability() const = 0;
    // Starts streaming a response. Any thread.
    virtual Result<std::unique_ptr<Stream>> stream(const LanguageModelRequest& request) = 0;
    // The card in the final raw content of a stream; a missing property is
    // an error. Any thread.
    virtual Result<GeneratedCard> card(std::string_view rawContent) const = 0;
};

} // namespace pelk
