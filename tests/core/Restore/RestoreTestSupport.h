#pragma once

#include "core/Platform/Bytes.h"
#include "core/Vault/KeyManager.h"
#include "core/Vault/RestoreIntent.h"
#include "tests/doubles/MemoryKeychain.h"
#include "tests/doubles/TestSupport.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace pelk::test {

inline SecretBytes keyOf(std::uint8_t fill)
{
    SecretBytes key(32);
    for (std::size_t i = 0; i < key.size(); ++i)
        key.data()[i] = static_cast<std::uint8_t>(fill + i);
    return key;
}

// A folder standing in for a drawer: it holds a file "which" naming the
// drawer, so a test can tell the old drawer from the restored one wherever
// they end up.
inline void makeDrawer(const std::filesystem::path& folder, const std::string& which)
{
    std::filesystem::create_directories(folder);
    writeFile(folder / "which", which);
}

inline std::string drawerAt(const std::filesystem::path& folder)
{
    if (!std::filesystem::exists(folder / "which"))
        return std::filesystem::exists(folder) ? "?" : "";
    return readFile(folder / "which");
}

// Names in a folder, hidden ones included.
inline std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

// Records every checkpoint passed and fails at the chosen one (optionally
// only at its n-th passing).
struct CheckpointRecorder {
    std::vector<std::string> passed;
    std::string failAt;
    int failOnPass = 1;
    bool crash = true; // fail with the interruption error, as a dying process would

    RestoreCheckpoint hook()
    {
        return [this](const std::string& name) -> Status {
            passed.push_back(name);
            if (name == failAt) {
                int seen = 0;
                for (const auto& p : passed)
                    seen += p == name ? 1 : 0;
                if (seen == failOnPass) {
                    if (crash)
                        return RestoreSimulationCrash();
                    return GenericError("checkpoint " + name + " refused");
                }
            }
            return success();
        };
    }
};

} // namespace pelk::test
