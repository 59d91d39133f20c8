/*
 * Checks the wording of keyring errors: a table pairs a status and an optional cause with the
 * exact sentence expected, and one loop compares them.
 */
#include "core/Platform/Keychain.h"

#include <gtest/gtest.h>

namespace keychainTest {

using namespace pelk;

// The statuses keep their first numbers; what a person or the log reads
// says what the keyring did, in the Secret Service's words, with the cause
// libsecret gave.
TEST(KeychainErrorTest, DescriptionsSayWhatTheKeyringDidAndShowNoStatusNumber)
{
    // With a cause, the text is the status's sentence, a colon and the cause; with none, the
    // sentence stands alone without the colon.
    struct Case {
        KeychainStatus status;
        std::string cause;
        std::string text;
    };
    const Case cases[] = {
        {KeychainStatus::noService, "The name org.freedesktop.secrets was not provided by any .service files",
         "no keyring could be reached through the Secret Service: The name org.freedesktop.secrets was not "
         "provided by any .service files"},
        {KeychainStatus::notAnswering, "Timeout was reached",
         "the keyring service is running but did not answer in time: Timeout was reached"},
        {KeychainStatus::noCollection, "it has no collection \"default\"",
         "the keyring service has no default keyring: it has no collection \"default\""},
        {KeychainStatus::locked, "", "the keyring collection is locked"},
        {KeychainStatus::noSuchItem, "", "the keyring holds no such item"},
        {KeychainStatus::alreadyExists, "", "the keyring already holds such an item"},
        {KeychainStatus::unreadableSecret, "", "the secret could not be loaded from the keyring"},
        {KeychainStatus::serviceFailed, "Invalid secret transfer",
         "the Secret Service failed: Invalid secret transfer"},
        {KeychainStatus::notPermitted, "", "pelk may not use its keyring items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = KeychainError(c.status, c.cause).description();
        EXPECT_EQ(text, c.text);
        // An error made from the status alone must read like keyringFailureText without a cause,
        // so the two cannot drift apart.
        EXPECT_EQ(KeychainError::withStatus(c.status).description(), keyringFailureText(c.status, {}));
        // The number is searched for in decimal, with its sign if negative. The search covers the
        // cause too, so a new case whose cause holds the same digits would fail here.
        EXPECT_EQ(text.find(std::to_string(static_cast<std::int32_t>(c.status))), std::string::npos);
        EXPECT_EQ(text.find("keychain"), std::string::npos);
    }
}

} // namespace keychainTest
