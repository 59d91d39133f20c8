#include "core/Model/SecurityScopedAccess.h"

namespace pelk {

namespace {

// No sandbox on Linux: the user's files are reachable as the user's own, so
// every start is granted and a stop has nothing to give back.
class LinuxSecurityScope final : public SecurityScope {
public:
    bool startAccessing(const std::filesystem::path&) override { return true; }
    void stopAccessing(const std::filesystem::path&) override { }
};

} // namespace

std::shared_ptr<SecurityScope> systemSecurityScope() { return std::make_shared<LinuxSecurityScope>(); }

} // namespace pelk
