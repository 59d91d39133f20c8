#include "core/Platform/Keychain.h"

#include <gtest/gtest.h>

using namespace pelk;

// The statuses are the keychain's numbering; what a person or the log reads
// says what the keyring did, in the Secret Service's words, with the cause
// libsecret gave.
TEST(KeychainErrorTest, DescriptionsSayWhatTheKeyringDidAndShowNoStatusNumber)
{
    struct Case {
        std::int32_t status;
        std::string cause;
        std::string text;
    };
    const Case cases[] = {
        {KeychainStatus::notAvailable, "The name org.freedesktop.secrets was not provided by any .service files",
         "no keyring could be reached through the Secret Service: The name org.freedesktop.secrets was not "
         "provided by any .service files"},
        {KeychainStatus::interactionNotAllowed, "", "the keyring collection is locked"},
        {KeychainStatus::itemNotFound, "", "the keyring holds no such item"},
        {KeychainStatus::duplicateItem, "", "the keyring already holds such an item"},
        {KeychainStatus::decode, "", "the secret could not be loaded from the keyring"},
        {KeychainStatus::internal, "Invalid secret transfer", "the Secret Service failed: Invalid secret transfer"},
        {KeychainStatus::missingEntitlement, "", "pelk may not use its keyring items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = KeychainError(c.status, c.cause).description();
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(KeychainError::withStatus(c.status).description(), keyringFailureText(c.status, {}));
        EXPECT_EQ(text.find(std::to_string(c.status)), std::string::npos);
        EXPECT_EQ(text.find("keychain"), std::string::npos);
    }
}
