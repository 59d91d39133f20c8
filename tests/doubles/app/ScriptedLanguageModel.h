#pragma once

#include "app/Platform/LanguageModelProvider.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace pelk::test {

// A language model the test speaks for: each read's stream hands out what
// the test feeds it, in order, and blocks in between, as a slow model would.
// The test can tell when the reader is back waiting for the next snapshot,
// so it knows everything before that has been handled.
class ScriptedLanguageModel final : public LanguageModelProvider {
public:
    ScriptedLanguageModel();
    ~ScriptedLanguageModel() override;

    // --- Set by the test
    void setAvailability(Availability availability);
    // The next `stream` fails with this error.
    void failStart(Error error);
    // What `card` answers, whatever the content.
    void setCard(Result<GeneratedCard> card);

    // Queues for the current read: a snapshot, the end of the response, or a
    // generation error.
    void feed(Snapshot snapshot);
    void finish();
    void fail(Error error);

    // --- Seen by the test
    // The requests of every read started, in order.
    std::vector<LanguageModelRequest> requests() const;
    // The raw contents `card` was asked to read.
    std::vector<std::string> cardReads() const;
    // The reader of the current read waits in `next` with nothing queued.
    bool readerWaiting() const;
    // The current read's stream was cancelled.
    bool cancelled() const;

    Availability availability() const override;
    Result<std::unique_ptr<Stream>> stream(const LanguageModelRequest& request) override;
    Result<GeneratedCard> card(std::string_view rawContent) const override;

private:
    struct Channel;
    class ScriptedStream;
    struct End { };
    using Item = std::variant<Snapshot, End, Error>;

    void push(Item item);
    std::shared_ptr<Channel> current() const;

    mutable std::mutex m_mutex;
    Availability m_availability = Availability::available;
    std::optional<Error> m_startError;
    std::optional<Result<GeneratedCard>> m_card;
    std::vector<LanguageModelRequest> m_requests;
    mutable std::vector<std::string> m_cardReads;
    std::shared_ptr<Channel> m_channel;
};

} // namespace pelk::test
