/*
 * Plays a language model whose answers come from a queue the test fills. `stream` hands the reader
 * a ScriptedStream over the current Channel, while `feed`, `finish` and `fail` push items into
 * that channel from the test's side and `next` blocks until an item or a cancel is there. The
 * model's own mutex guards its settings, its records and the choice of current channel; each
 * channel's mutex guards its queue and the `waiting` and `cancelled` flags. Neither mutex is held
 * while the other is taken, so there is no lock order to keep.
 */
#include "tests/doubles/app/ScriptedLanguageModel.h"

namespace pelk::test {

// What one stream hands out, shared by the stream (on the reader's thread)
// and the test.
struct ScriptedLanguageModel::Channel {

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> items;
    bool waiting = false;
    bool cancelled = false;
    // Guarded by the model's mutex rather than the one above, since only `stream` touches it.
    bool taken = false; // a stream reads it
};

class ScriptedLanguageModel::ScriptedStream final : public Stream {
public:
    explicit ScriptedStream(std::shared_ptr<Channel> channel) : m_channel(std::move(channel)) { }

    Result<std::optional<Snapshot>> next() override
    {
        std::unique_lock lock(m_channel->mutex);
        m_channel->waiting = true;
        m_channel->changed.wait(lock, [&] { return m_channel->cancelled || !m_channel->items.empty(); });
        m_channel->waiting = false;
        // A cancel wins over what is queued: with two snapshots waiting, `next` still returns the
        // empty optional and both stay unread.
        if (m_channel->cancelled)
            return std::optional<Snapshot>();
        Item item = std::move(m_channel->items.front());
        m_channel->items.pop_front();
        if (auto* snapshot = std::get_if<Snapshot>(&item))
            return std::optional<Snapshot>(std::move(*snapshot));
        if (auto* error = std::get_if<Error>(&item))
            return std::move(*error);
        // What is left is End. The reader sees the same empty optional as after a cancel, but End
        // is used up, so one more `next` would block again.
        return std::optional<Snapshot>();
    }

    void cancel() override
    {
        std::lock_guard lock(m_channel->mutex);
        m_channel->cancelled = true;
        m_channel->changed.notify_all();
    }

private:
    std::shared_ptr<Channel> m_channel;
};

ScriptedLanguageModel::ScriptedLanguageModel() : m_channel(std::make_shared<Channel>()) { }
ScriptedLanguageModel::~ScriptedLanguageModel() = default;

void ScriptedLanguageModel::setAvailability(Availability availability)
{
    std::lock_guard lock(m_mutex);
    m_availability = availability;
}

void ScriptedLanguageModel::failStart(Error error)
{
    std::lock_guard lock(m_mutex);
    m_startError = std::move(error);
}

void ScriptedLanguageModel::setCard(Result<GeneratedCard> card)
{
    std::lock_guard lock(m_mutex);
    m_card = std::move(card);
}

void ScriptedLanguageModel::feed(Snapshot snapshot) { push(std::move(snapshot)); }
void ScriptedLanguageModel::finish() { push(End{}); }
void ScriptedLanguageModel::fail(Error error) { push(std::move(error)); }

void ScriptedLanguageModel::push(Item item)
{
    // Items go to the channel that is current now. A read's channel stays current after `finish`,
    // until the next `stream` call replaces it, so items for a second read must be fed after that
    // read has started.
    std::shared_ptr<Channel> channel = current();
    std::lock_guard lock(channel->mutex);
    channel->items.push_back(std::move(item));
    channel->changed.notify_all();
}

std::shared_ptr<ScriptedLanguageModel::Channel> ScriptedLanguageModel::current() const
{
    std::lock_guard lock(m_mutex);
    return m_channel;
}

std::vector<LanguageModelRequest> ScriptedLanguageModel::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> ScriptedLanguageModel::cardReads() const
{
    std::lock_guard lock(m_mutex);
    return m_cardReads;
}

bool ScriptedLanguageModel::readerWaiting() const
{
    std::shared_ptr<Channel> channel = current();
    std::lock_guard lock(channel->mutex);
    // Both parts are needed: after a push, `waiting` stays true until the reader wakes and takes
    // the lock, though it already has an item to handle.
    return channel->waiting && channel->items.empty();
}

bool ScriptedLanguageModel::cancelled() const
{
    std::shared_ptr<Channel> channel = current();
    std::lock_guard lock(channel->mutex);
    return channel->cancelled;
}

LanguageModelProvider::Availability ScriptedLanguageModel::availability() const
{
    std::lock_guard lock(m_mutex);
    return m_availability;
}

Result<std::unique_ptr<LanguageModelProvider::Stream>>
ScriptedLanguageModel::stream(const LanguageModelRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    // The error serves one call. The request is already recorded by then, and the channel is left
    // alone, so items queued earlier still reach the next read that starts.
    if (m_startError) {
        Error error = std::move(*m_startError);
        m_startError.reset();
        return error;
    }
    // What was fed before this read goes to it; a used channel is not reused.
    if (m_channel->taken)
        m_channel = std::make_shared<Channel>();
    m_channel->taken = true;
    return std::unique_ptr<Stream>(std::make_unique<ScriptedStream>(m_channel));
}

Result<GeneratedCard> ScriptedLanguageModel::card(std::string_view rawContent) const
{
    std::lock_guard lock(m_mutex);
    m_cardReads.emplace_back(rawContent);
    if (!m_card)
        return LanguageModelError(LanguageModelError::Code::other, "no card scripted");
    return *m_card;
}

} // namespace pelk::test
