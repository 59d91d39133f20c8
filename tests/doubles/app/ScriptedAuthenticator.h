#pragma once

#include "app/Platform/Authenticator.h"

#include <utility>
#include <vector>

namespace pelk::test {

// An authenticator whose dialogs stay pending until the test answers them,
// in any order and as late as it likes; it records every request and every
// cancellation and answers nothing by itself.
class ScriptedAuthenticator final : public Authenticator {
public:
    struct Request {
        QString reason;
        Completion completion;
    };

    AuthenticationAvailability available = AuthenticationAvailability::available;
    std::vector<Request> requests;
    int cancels = 0;

    AuthenticationAvailability availability() override { return available; }
    void authenticate(const QString& reason, Completion completion) override
    {
        requests.push_back({reason, std::move(completion)});
    }
    void cancel() override { ++cancels; }

    // Answers request `index` (the last by default).
    void reply(Status outcome, int index = -1)
    {
        Request& request = requests.at(index < 0 ? requests.size() - 1 : std::size_t(index));
        request.completion(std::move(outcome));
    }
    void fail(AuthenticationError::Code code, int index = -1) { reply(AuthenticationError(code), index); }
};

} // namespace pelk::test
