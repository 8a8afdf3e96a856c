// The address utilities the networking classes share: filling an unset system address from a
// host name, and listing the device's IPv4 addresses.
#pragma once

#include <string>

#include "netkit/SystemAddress.h"

// When the address's IPv4 part is 0 (or the address is unassigned), fills it with the first
// IPv4 address of the host name's lookup; a failed lookup reports failureMessage and leaves the
// address as it was. The port is kept.
void ResolveAddress(NetKit::SystemAddress& address, const std::string& hostName,
                    const std::string& failureMessage);

constexpr int kMaxLocalIPs = 10;
constexpr int kLocalIPSlotSize = 16;
// Writes the dotted text of every up interface's IPv4 address into the slots, in the system's
// list order, 127.0.0.1 left out; at most ten. Returns how many were written.
int GetLocalIPs(char slots[kMaxLocalIPs][kLocalIPSlotSize]);
