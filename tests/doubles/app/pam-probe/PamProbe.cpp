// Asks for a password the way pelk does (our authenticator over the PAM
// check) with a scripted dialog, in a process of its own, so that a test can
// preload pam_wrapper into it. Usage:
//
//   pelk_pam_probe <service folder> <user> answer|cancel|withdraw
//
// The password is read from standard input. `answer` types it, `cancel`
// presses Cancel, `withdraw` types it and withdraws the request at once.
// Prints "availability <available|noPassword|unavailable>" and then
// "result <0 or the error code> <description>". A wrong password, which the
// dialog is told to ask for again, prints the code of a failed
// authentication.
#include "app/Platform/Linux/PamPasswordCheck.h"
#include "app/Platform/PasswordAuthenticator.h"
#include "app/Platform/QtMainQueue.h"
#include "app/Platform/SessionEvents.h"

#include "tests/doubles/app/RecordingPasswordPrompt.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

using namespace pelk;

namespace {

const char* availabilityName(AuthenticationAvailability availability)
{
    switch (availability) {
    case AuthenticationAvailability::available:
        return "available";
    case AuthenticationAvailability::noPassword:
        return "noPassword";
    case AuthenticationAvailability::unavailable:
        return "unavailable";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: pelk_pam_probe <service folder> <user> answer|cancel|withdraw\n");
        return 2;
    }
    const std::string mode = argv[3];
    std::string password;
    std::getline(std::cin, password);

    QtMainQueue queue(&app);
    SessionEvents events;
    test::RecordingPasswordPrompt prompt;
    PamPasswordCheck check(argv[1]);
    PasswordAuthenticator authenticator(check, prompt, queue, events, QString::fromLocal8Bit(argv[2]));

    const auto answer = [&app](const Status& outcome) {
        if (outcome) {
            std::printf("result 0\n");
        } else {
            const auto* error = outcome.error().as<AuthenticationError>();
            std::printf("result %d %s\n", error ? int(error->code) : 1, outcome.error().description().c_str());
        }
        std::fflush(stdout);
        app.quit();
    };
    prompt.retried = [&answer] { answer(AuthenticationError(AuthenticationError::Code::authenticationFailed)); };

    std::printf("availability %s\n", availabilityName(authenticator.availability()));
    authenticator.authenticate(QStringLiteral("probe"), answer);
    queue.post([&] {
        if (!prompt.isShowing())
            return;
        if (mode == "cancel") {
            prompt.cancel();
            return;
        }
        prompt.type(password);
        if (mode == "withdraw")
            authenticator.cancel();
    });
    return app.exec();
}
