#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace kit {

// This machine as the application sees a phone: its model name, system name and version, and
// the vendor identifier. This platform has no vendor identifier; tests may give it one.
// Thread-safe.
class Device {
public:
    static Device& current();

    // The identifier this vendor's applications share on the device, as an upper-case UUID
    // string; absent on this platform unless set.
    std::optional<std::string> identifierForVendor() const;
    void setIdentifierForVendor(std::optional<std::string>);

    // The machine's hardware name ("x86_64"), the system ("Linux") and its release ("6.1.0-18-amd64").
    std::string model() const;
    std::string systemName() const;
    std::string systemVersion() const;

    // Back to the machine's own values (tests).
    void resetForTesting();

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

private:
    Device();

    mutable std::mutex m_mutex;
    std::optional<std::string> m_identifierForVendor;
    std::string m_model;
    std::string m_systemName;
    std::string m_systemVersion;
};

}
