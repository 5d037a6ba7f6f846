#pragma once
// Memory for ENet's packets and commands from per-thread free lists, so a relay in steady state takes no
// blocks from the system allocator: every relayed message would otherwise cost several.

namespace kora::net {

// Installs the pool as ENet's allocator (once, on the first call) and initialises ENet; false when ENet
// fails to. Every host of the process initialises through here.
bool InitialiseEnetWithPool();

}  // namespace kora::net
