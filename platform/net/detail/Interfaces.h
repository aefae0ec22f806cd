#pragma once

#include <string_view>

namespace net::detail {

// Whether an interface other than loopback is up, running and has an IPv4 or IPv6 address
// (IPv6 link-local addresses do not count).
bool hasActiveNetworkInterface();
bool hasActiveLoopbackInterface();
bool isLoopbackHost(std::string_view host);

}
