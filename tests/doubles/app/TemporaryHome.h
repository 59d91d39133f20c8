#pragma once

#include "tests/doubles/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelk::test {

// A home folder of its own with the XDG folders inside it, set in the
// environment while the object lives, and the user's three folders made.
class TemporaryHome {
public:
    TemporaryHome()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            m_saved.push_back({name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt});
        ::setenv("HOME", m_dir.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir / ".local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (m_dir / ".cache").c_str(), 1);
        for (const char* name : {"Downloads", "Desktop", "Documents", ".config", ".local/share", ".cache"})
            std::filesystem::create_directories(m_dir / name);
    }
    ~TemporaryHome()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // The folder with its links resolved, as the services report it.
    std::filesystem::path operator/(const std::string& name) const
    {
        return std::filesystem::canonical(m_dir.path()) / name;
    }

private:
    TempDir m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

} // namespace pelk::test
