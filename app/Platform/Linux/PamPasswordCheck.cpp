#include "app/Platform/Linux/PamPasswordCheck.h"

#include "app/Platform/Authenticator.h"

#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace pelk {
namespace {

// What the conversation answers with: the password, to the first prompt
// that asks for a hidden answer only.
struct Conversation {
    const SecretBytes* password = nullptr;
    bool answered = false;
};

void freeReplies(pam_response* replies, int count)
{
    for (int i = 0; i < count; ++i) {
        if (replies[i].resp) {
            secureWipe(replies[i].resp, std::strlen(replies[i].resp));
            std::free(replies[i].resp);
        }
    }
    std::free(replies);
}

// PAM's callback on the checking thread. A visible prompt would ask for
// something other than the password (a user name, a code), and a second
// hidden one for a second factor: neither can be answered, so the check
// fails rather than hand the password to a question it was not typed for.
int converse(int count, const pam_message** messages, pam_response** out, void* context)
{
    if (count <= 0 || !messages || !out)
        return PAM_CONV_ERR;
    auto& conversation = *static_cast<Conversation*>(context);
    auto* replies = static_cast<pam_response*>(std::calloc(std::size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF: {
            if (conversation.answered) {
                freeReplies(replies, count);
                return PAM_CONV_ERR;
            }
            const SecretBytes& password = *conversation.password;
            auto* text = static_cast<char*>(std::calloc(password.size() + 1, 1));
            if (!text) {
                freeReplies(replies, count);
                return PAM_BUF_ERR;
            }
            if (!password.empty())
                std::memcpy(text, password.data(), password.size());
            replies[i].resp = text;
            conversation.answered = true;
            break;
        }
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            break;
        default:
            freeReplies(replies, count);
            return PAM_CONV_ERR;
        }
    }
    *out = replies;
    return PAM_SUCCESS;
}

} // namespace

PamPasswordCheck::PamPasswordCheck(std::filesystem::path services) : m_services(std::move(services)) { }

std::optional<std::string> PamPasswordCheck::service() const
{
    for (const char* name : {"pelk", "common-auth"}) {
        std::error_code error;
        if (std::filesystem::exists(m_services / name, error))
            return std::string(name);
    }
    return std::nullopt;
}

Status PamPasswordCheck::canCheck() const
{
    if (service())
        return success();
    return AuthenticationError(AuthenticationError::Code::passcodeNotSet,
                               "no PAM service pelk or common-auth in " + m_services.string());
}

Status PamPasswordCheck::check(const std::string& user, const SecretBytes& password)
{
    const std::optional<std::string> name = service();
    if (!name)
        return canCheck();
    Conversation conversation{&password};
    const pam_conv callback{converse, &conversation};
    pam_handle_t* handle = nullptr;
    int status = pam_start(name->c_str(), user.c_str(), &callback, &handle);
    if (status != PAM_SUCCESS) {
        const std::string detail = "pam_start: " + std::string(pam_strerror(handle, status));
        if (handle)
            pam_end(handle, status);
        return AuthenticationError(AuthenticationError::Code::serviceFailure, detail);
    }
    // An empty password never unlocks, whatever the account allows at log-in.
    status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    const std::string detail = pam_strerror(handle, status);
    pam_end(handle, status);
    switch (status) {
    case PAM_SUCCESS:
        return success();
    case PAM_AUTH_ERR:
    case PAM_MAXTRIES:
        return AuthenticationError(AuthenticationError::Code::authenticationFailed, detail);
    default:
        return AuthenticationError(AuthenticationError::Code::serviceFailure, detail);
    }
}

std::string PamPasswordCheck::currentUser()
{
    // getpwuid_r: the checking thread may look names up at the same time.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    const char* fromEnvironment = std::getenv("USER");
    return fromEnvironment ? fromEnvironment : "";
}

} // namespace pelk
