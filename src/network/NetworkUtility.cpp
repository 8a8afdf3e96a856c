/*
 * Finds IPv4 addresses through the system: one function fills in a missing address from a host
 * name, with a lookup that can block the calling thread, and the other lists the addresses of this
 * device's interfaces.
 */
#include "network/NetworkUtility.h"

#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

#include "core/Logging.h"

void ResolveAddress(NetKit::SystemAddress& address, const std::string& hostName,
                    const std::string& failureMessage) {
  if (!address.IsUnassigned() && address.ip != 0) return;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    LogError(failureMessage);
    return;
  }
  for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET) continue;
    // The lookup gives network byte order; the address is stored in host order.
    uint32_t ip = ntohl(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    // An unassigned address has no port worth keeping, so it gets 0.
    uint16_t port = address.IsUnassigned() ? 0 : address.port;
    address = {ip, port};
    break;
  }
  freeaddrinfo(found);
}

int GetLocalIPs(char slots[kMaxLocalIPs][kLocalIPSlotSize]) {
  std::memset(slots, 0, kMaxLocalIPs * kLocalIPSlotSize);
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    std::printf("Error getting interface addresses: %s\n", std::strerror(errno));
    return 0;
  }
  int count = 0;
  for (ifaddrs* entry = list; entry != nullptr && count < kMaxLocalIPs; entry = entry->ifa_next) {
    // ifa_addr can be null for an interface without an address, so it is tested before its family
    // is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0) continue;
    const in_addr& ip = reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr;
    if (inet_ntop(AF_INET, &ip, slots[count], kLocalIPSlotSize) == nullptr) {
      std::printf("%s: inet_ntop failed!\n", entry->ifa_name);
      continue;
    }
    // The loopback address is written over by the next one.
    if (std::strcmp(slots[count], "127.0.0.1") == 0) {
      std::memset(slots[count], 0, kLocalIPSlotSize);
      continue;
    }
    ++count;
  }
  freeifaddrs(list);
  return count;
}
