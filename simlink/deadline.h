// The deadlines of the links' opens and waits, on the steady clock.
#pragma once
#include <chrono>

// Whole milliseconds left before Deadline; 0 once it has passed.
inline int RemainingMs(std::chrono::steady_clock::time_point Deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}
