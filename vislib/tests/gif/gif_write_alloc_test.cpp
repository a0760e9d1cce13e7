// The GIF writer allocates its three buffers (indices, sub-block, encoder
// state) once per call, whatever the image: nothing per string or per pixel. Counts every operator new of the
// process while SaveGif runs.
#include <atomic>
#include <cstdlib>
#include <new>

#include "gif/gif_write.h"
#include "gif_write_support.h"
#include "test_support.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* Allocate(std::size_t size) {
    if (counting) ++allocations;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace vislib::test {
namespace {

TEST(GifWriter, MakesThreeAllocationsPerCallWhateverTheImage) {
    TempDir dir;
    const std::string path = dir.file("a.gif");
    // Noise passes code 4094 many times; colour adds three draws per pixel.
    for (auto [width, height, channels] : {std::tuple{1, 1, 1}, std::tuple{800, 600, 1}, std::tuple{300, 200, 3}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(channels));
        ImageHolder image = NoiseImage(width, height, channels, 47);
        allocations = 0;
        counting = true;
        const int result = SaveGif(path.c_str(), image.get());
        counting = false;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(allocations, 3);
    }
}

}  // namespace
}  // namespace vislib::test
