// Handles this library did not make. OpenCV's videoio still calls the old
// C capture and writer functions by name for its own legacy objects, and a
// program's lookup finds this library's functions of those names first.
// Each of them therefore checks that the handle is one of its own and hands
// any other to the next definition of its name: videoio's.
#pragma once

namespace vislib {

// Kept from construction to destruction of each capture and video writer.
void AdoptHandle(const void* handle);
void ForgetHandle(const void* handle);
bool IsOwnHandle(const void* handle);

// The next definition of the function `name` after the one calling
// (videoio's); null when none is loaded.
void* NextDefinition(const char* name, const void* own);

template <class Function>
Function* NextDefinitionOf(const char* name, Function* own) {
    return reinterpret_cast<Function*>(NextDefinition(name, reinterpret_cast<const void*>(own)));
}

}  // namespace vislib
