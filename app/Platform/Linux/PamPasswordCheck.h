#pragma once

#include "app/Platform/PasswordCheck.h"

#include <filesystem>
#include <optional>
#include <string>

namespace pelk {

// The login password checked through PAM, with the service "pelk" when the
// system has one (the file pelk installs holds `@include common-auth`), else
// with the desktop's shared "common-auth". A system with neither cannot
// check a password, which the app lock takes as "no login password": it
// then never locks the user out.
class PamPasswordCheck final : public PasswordCheck {
public:
    // `services` is the folder of PAM service files.
    explicit PamPasswordCheck(std::filesystem::path services = "/etc/pam.d");

    // The PAM service asked, none when neither file exists (looked up on
    // each call: the administrator may add one while pelk runs).
    std::optional<std::string> service() const;

    Status canCheck() const override;
    Status check(const std::string& user, const SecretBytes& password) override;

    // The login name of the user running pelk; empty when the system knows
    // none.
    static std::string currentUser();

private:
    std::filesystem::path m_services;
};

} // namespace pelk
