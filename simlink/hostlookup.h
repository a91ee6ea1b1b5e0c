// The host name lookup of both links' opens: a server's addresses within
// the open's time limit, given up at once when the open is abandoned.
//
// getaddrinfo cannot be cut short, so a name (anything that is no numeric
// address) is looked up on a detached thread of its own, which the open
// stops waiting for at its limit or when abandoned; the lookup then
// finishes in the background and holds nothing but its own record. One
// lookup of a host and port runs at a time: an open that comes while it
// runs waits for it, so a name server that never answers holds one thread
// however often a link is tried, and nothing waits for it when the
// program ends.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct addrinfo;

// The lookup, with getaddrinfo's arguments and result (the list is freed
// with freeaddrinfo). Each lookup holds its own copy of the function.
using TSimLinkLookup =
    std::function<int(const char* Host, const char* Port, const addrinfo* Hints, addrinfo** Result)>;
// Replaces the lookup of every later open (tests); null puts getaddrinfo back.
void SetSimLinkLookup(TSimLinkLookup Lookup);

struct THostLookupResult {
    enum class TOutcome {
        Found,
        Failed,     // the lookup answered with an error: Error is getaddrinfo's code
        TimedOut,   // no answer before the deadline
        Abandoned,  // Abandoned held first
        NoThread,   // no thread could be started for the lookup
    };
    TOutcome Outcome = TOutcome::Failed;
    int Error = 0;
    // When Found: the stream addresses, in getaddrinfo's order, with the
    // port filled in. They live as long as this pointer (or a copy of it).
    std::shared_ptr<const addrinfo> Addresses;
};

// The addresses of Host, with Port: a numeric address at once, a name on
// the lookup's thread, waited for until Deadline; Abandoned is asked at
// least every 20 ms meanwhile (from the calling thread).
THostLookupResult LookUpHost(const std::string& Host, uint16_t Port, std::chrono::steady_clock::time_point Deadline,
                             const std::function<bool()>& Abandoned);
