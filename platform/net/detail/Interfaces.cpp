#include "platform/net/detail/Interfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace net::detail {

namespace {

bool anyInterface(bool loopback)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (auto* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING))
            continue;
        if (static_cast<bool>(i->ifa_flags & IFF_LOOPBACK) != loopback)
            continue;
        if (i->ifa_addr->sa_family == AF_INET) {
            found = true;
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            auto* address = reinterpret_cast<sockaddr_in6*>(i->ifa_addr);
            found = loopback || !IN6_IS_ADDR_LINKLOCAL(&address->sin6_addr);
        }
    }
    freeifaddrs(list);
    return found;
}

}

bool hasActiveNetworkInterface()
{
    return anyInterface(false);
}

bool hasActiveLoopbackInterface()
{
    return anyInterface(true);
}

bool isLoopbackHost(std::string_view host)
{
    return host == "localhost" || host == "::1" || host.starts_with("127.") || host.ends_with(".localhost");
}

}
