#pragma once
// Hands the allocator's free pages back to the system (glibc keeps them
// resident otherwise); nothing where the allocator has no such call.
namespace eng {
void ReleaseFreeHeap();
}  // namespace eng
