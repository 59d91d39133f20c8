/*
 * Ties a callback to the destructor of a shared token, so that it runs once, when the last copy of
 * a hold goes.
 */
#include "app/Platform/SessionEvents.h"

#include <utility>

namespace pelk {

struct SessionEvents::Hold::Token {
    explicit Token(std::function<void()> done) : whenLastDropped(std::move(done)) { }
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    ~Token()
    {
        // A destructor must not throw; the callback may come from anywhere.
        try {
            // An empty function is skipped; its hold still counts as holding while it lives.
            if (whenLastDropped)
                whenLastDropped();
        } catch (...) {
        }
    }

    std::function<void()> whenLastDropped;
};

SessionEvents::Hold SessionEvents::Hold::make(std::function<void()> whenLastDropped)
{
    Hold hold;
    hold.m_token = std::make_shared<Token>(std::move(whenLastDropped));
    return hold;
}

} // namespace pelk
