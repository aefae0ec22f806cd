#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>

namespace fnd::testing {

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, std::optional<std::string> value)
        : m_name(std::move(name))
    {
        if (const char* old = std::getenv(m_name.c_str()))
            m_old = old;
        if (value)
            setenv(m_name.c_str(), value->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// A fresh folder inside the test program's data folder, made the data folder for one test.
class ScopedDataFolder {
public:
    ScopedDataFolder()
        : m_path(makeFolder())
        , m_env("CRATEMILL_HOME", m_path)
    {
    }
    const std::string& path() const { return m_path; }

private:
    static std::string makeFolder()
    {
        const char* home = std::getenv("CRATEMILL_HOME");
        std::string pattern = std::string(home ? home : "/tmp") + "/case-XXXXXX";
        char* made = mkdtemp(pattern.data());
        return made ? std::string(made) : std::string();
    }

    std::string m_path;
    ScopedEnvironment m_env;
};

inline unsigned permissionsOf(const std::string& path)
{
    return static_cast<unsigned>(std::filesystem::status(path).permissions()) & 0777;
}

// Runs the steps while the process may open no file at all (every open fails with EMFILE, as
// when descriptors run out), then restores the limit. Meant for a forked child (EXPECT_EXIT),
// so that nothing else in the test program meets the limit.
template<class Steps>
void withoutFreeDescriptors(Steps steps)
{
    rlimit old {};
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit none = old;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_NOFILE, &none);
    steps();
    setrlimit(RLIMIT_NOFILE, &old);
}

}
