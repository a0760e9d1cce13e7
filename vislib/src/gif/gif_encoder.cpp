// LZW encoding of a GIF image's indices into data sub-blocks (GIF89a
// appendix F and section 22). The dictionary is a string tree: a node with
// one child keeps it in a list, the first nodes of a generation to get a
// second child take one of the pool's direct tables, the rest grow lists.
// Every node also keeps a bit for each pixel value it has a child for, so a
// lookup that finds nothing never looks further; a list's children are found
// through an index keyed by the parent's code and the pixel value. Code 4095 is never given:
// after code 4094 the tree is reset and a clear code follows. Each encode
// makes its own tree and bit packer, so threads encode at the same time.
#include "gif/gif_encoder.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace vislib {

namespace {

constexpr int kLastStringCode = 4094;
constexpr int kFullSubBlock = 255;     // bytes
constexpr int kFinalSubBlock = 252;    // bytes, the last check before the end code

template <typename T>
std::unique_ptr<T[]> Allocate(size_t count) {
    std::unique_ptr<T[]> buffer(new (std::nothrow) T[count]);
    if (!buffer) throw InternalFailure{"out of memory"};
    return buffer;
}

template <typename T>
std::unique_ptr<T> AllocateOne() {
    std::unique_ptr<T> object(new (std::nothrow) T);
    if (!object) throw InternalFailure{"out of memory"};
    return object;
}

void WriteBytes(std::FILE* file, const uint8_t* bytes, size_t count) {
    if (std::fwrite(bytes, 1, count, file) != count) throw InternalFailure{"write failed"};
}

bool HasChild(const GifStringNode& node, uint8_t pixel) {
    return node.childPixels[pixel >> 6] >> (pixel & 63) & 1;
}

// The list index's entries: the key (the parent's code and the pixel value,
// plus one so that no key is 0) above the child's node number.
constexpr int kChildBits = 12;  // node numbers are at most 4093
constexpr uint32_t kChildMask = (1u << kChildBits) - 1;

uint32_t ListKey(uint16_t parentCode, uint8_t pixel) { return (uint32_t{parentCode} << 8 | pixel) + 1; }

uint32_t ListSlot(uint32_t key) {
    static_assert(std::has_single_bit(static_cast<unsigned>(kGifListIndexSize)));
    constexpr int kSlotBits = std::bit_width(static_cast<unsigned>(kGifListIndexSize)) - 1;
    return key * 0x9E3779B1u >> (32 - kSlotBits);
}

uint32_t NextSlot(uint32_t slot) { return (slot + 1) & (kGifListIndexSize - 1); }

// Only for a child known to be there, so the probe needs no test for a free entry.
uint16_t FindListChild(const uint32_t* listIndex, uint16_t parentCode, uint8_t pixel) {
    const uint32_t key = ListKey(parentCode, pixel);
    uint32_t slot = ListSlot(key);
    while (listIndex[slot] >> kChildBits != key) slot = NextSlot(slot);
    return static_cast<uint16_t>(listIndex[slot] & kChildMask);
}

void IndexListChild(uint32_t* listIndex, uint16_t parentCode, uint8_t pixel, uint16_t child) {
    const uint32_t key = ListKey(parentCode, pixel);
    uint32_t slot = ListSlot(key);
    while (listIndex[slot]) slot = NextSlot(slot);
    listIndex[slot] = key << kChildBits | child;
}

// A miss is answered by the presence bits alone; a list child is found
// through the list index rather than by walking the list.
uint16_t FindChild(const GifStringNode& node, const uint32_t* listIndex, uint8_t pixel) {
    if (!HasChild(node, pixel)) return 0;
    const uint16_t child = node.children[pixel];  // direct in table nodes, 0 in the shared empty table
    if (child) return child;
    return FindListChild(listIndex, node.code, pixel);
}

// The record's fields one by one: a whole-record assignment would build the
// 48 bytes on the stack and copy them, the main cost of a noisy image's miss.
void NewLeaf(GifNodePool& pool, uint16_t number, int code, uint8_t pixel, uint16_t* emptyTable) {
    GifStringNode& node = pool.nodes[number];
    std::memset(node.childPixels, 0, sizeof node.childPixels);
    node.children = emptyTable;
    node.firstChild = 0;
    node.code = static_cast<uint16_t>(code);
    node.kind = GifNodeKind::kLeaf;
    pool.nextSibling[number] = 0;
    pool.pixel[number] = pixel;
}

// A string's node is numbered one below its code: the literal leaves take
// nodes 1 .. 256 for codes 0 .. 255, and codes 256 and 257 have no string.
// The generation's tables given out, tablesUsed, grows when a list node
// takes a table.
void AddChild(GifStringNode& node, const GifStringPools& pools, int& tablesUsed, int code, uint8_t pixel) {
    GifNodePool& pool = *pools.nodes;
    const auto child = static_cast<uint16_t>(code - 1);
    NewLeaf(pool, child, code, pixel, pools.emptyTable);
    node.childPixels[pixel >> 6] |= uint64_t{1} << (pixel & 63);
    if (node.kind == GifNodeKind::kTable) {
        node.children[pixel] = child;
        return;
    }
    // The table pool runs out early in a generation; tested first, this
    // branch goes the same way for most of the generation's misses.
    if (tablesUsed < kGifTablePoolSize && node.kind == GifNodeKind::kList && !pool.nextSibling[node.firstChild]) {
        node.kind = GifNodeKind::kTable;
        node.children = pools.tables + kGifChildTableSize * tablesUsed++;
        node.children[pool.pixel[node.firstChild]] = node.firstChild;
        node.children[pixel] = child;
        node.firstChild = 0;
        return;
    }
    // A leaf's empty list takes its first child the same way.
    IndexListChild(pools.listIndex, node.code, pixel, child);
    pool.nextSibling[child] = node.firstChild;
    node.firstChild = child;
    node.kind = GifNodeKind::kList;
}

// The byte at position always holds the partly filled byte's bits, zero when
// it is empty: each code is merged into it and the four bytes from it are
// written whole (at most 7 + 12 bits), which keeps the bytes past the code
// zero. usedBits (0..7) are the partly filled byte's bits: 8 less the bit
// packer's free bits.
inline uint8_t* PackCode(int code, int codeWidth, uint8_t* position, int& usedBits) {
    const uint32_t bits = position[0] | static_cast<uint32_t>(code) << usedBits;
    static_assert(std::endian::native == std::endian::little, "the lowest bits go first into the file");
    std::memcpy(position, &bits, sizeof bits);
    const int filledBits = usedBits + codeWidth;
    usedBits = filledBits & 7;
    return position + (filledBits >> 3);
}

// Sends the first `length` waiting bytes as one sub-block and moves the rest,
// the partly filled byte included, to the front. Returns the new position.
uint8_t* SendSubBlock(std::FILE* file, uint8_t* block, uint8_t* position, int length) {
    block[0] = static_cast<uint8_t>(length);
    WriteBytes(file, block, length + 1);
    const size_t rest = static_cast<size_t>(position - (block + 1 + length)) + 1;  // with the partial byte
    std::memmove(block + 1, block + 1 + length, rest);
    return position - length;
}

size_t CompleteBytes(const uint8_t* block, const uint8_t* position) {
    return static_cast<size_t>(position - (block + 1));
}

// After every code of the main loop.
uint8_t* CheckSubBlock(std::FILE* file, uint8_t* block, uint8_t* position) {
    if (CompleteBytes(block, position) > kFullSubBlock)
        return SendSubBlock(file, block, position, kFullSubBlock);
    return position;
}

// After the last string code, so that the end code and padding still fit.
uint8_t* CheckFinalSubBlock(std::FILE* file, uint8_t* block, uint8_t* position) {
    if (CompleteBytes(block, position) > kFinalSubBlock)
        return SendSubBlock(file, block, position, kFinalSubBlock);
    return position;
}

}  // namespace

GifStringPools GifPoolsOf(GifEncoder& encoder) {
    return {&encoder.nodes, encoder.tables, encoder.nodes.listIndex, encoder.emptyTable};
}

int GifResetEncoder(GifEncoder& encoder, int literalCount) {
    const GifStringPools pools = GifPoolsOf(encoder);
    std::memset(pools.tables, 0, sizeof(uint16_t) * kGifChildTableSize * kGifTablePoolSize);
    std::memset(pools.listIndex, 0, sizeof(uint32_t) * kGifListIndexSize);
    constexpr uint64_t kAll = ~uint64_t{0};
    GifStringNode& root = encoder.root;
    root = {{kAll, kAll, kAll, kAll}, pools.tables, 0, 0, GifNodeKind::kTable};
    for (int k = 0; k < literalCount; ++k) {
        const auto number = static_cast<uint16_t>(k + 1);
        NewLeaf(*pools.nodes, number, k, static_cast<uint8_t>(k), pools.emptyTable);
        root.children[k] = number;
    }
    return 1;
}

void GifEncodeLzw(std::FILE* file, const uint8_t* indices, int minCodeSize, size_t pixelCount) {
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    const int firstStringCode = clearCode + 2;
    const int firstCodeWidth = minCodeSize + 1;

    auto block = Allocate<uint8_t>(kGifBlockBufferSize);
    const auto codeSize = static_cast<uint8_t>(minCodeSize);
    WriteBytes(file, &codeSize, 1);
    // On the heap: on the stack, the loop ran 15% slower with the same
    // instructions.
    const auto encoderHolder = AllocateOne<GifEncoder>();
    GifEncoder& encoder = *encoderHolder;

    // The pools' addresses, the tables given out, the bit packer and the
    // codes are the loop's own locals, whose addresses are never taken: the
    // compiler keeps them in registers across the byte stores of the bit
    // packer, which may alias anything else.
    const GifStringPools pools = GifPoolsOf(encoder);
    GifNodePool& pool = *pools.nodes;
    int tablesUsed = GifResetEncoder(encoder, clearCode);
    int usedBits = 0;  // bits of the partly filled byte, 0..7
    int nextCode = firstStringCode;
    int codeWidth = firstCodeWidth;  // bits, 9..12
    int widenAt = 1 << codeWidth;    // the next code at which the width grows
    block[1] = 0;
    uint8_t* position = PackCode(clearCode, codeWidth, block.get() + 1, usedBits);

    // The root has a child for every pixel value: its literal leaf, which
    // GifResetEncoder made node k + 1 for pixel value k. So the first pixel,
    // and the pixel of every miss, go straight to that leaf without a
    // lookup in the root's table.
    auto literalNode = [&pool](uint8_t value) { return &pool.nodes[value + 1]; };
    const uint8_t* pixel = indices;
    const uint8_t* const end = indices + pixelCount;
    GifStringNode* current = pixelCount > 0 ? literalNode(*pixel++) : &encoder.root;
    for (; pixel != end; ++pixel) {
        const uint8_t value = *pixel;  // read once: the packer's byte stores could alias it
        if (uint16_t child = FindChild(*current, pools.listIndex, value)) {
            current = &pool.nodes[child];
            continue;
        }
        AddChild(*current, pools, tablesUsed, nextCode, value);
        position = CheckSubBlock(file, block.get(), PackCode(current->code, codeWidth, position, usedBits));
        if (nextCode == widenAt) widenAt = 1 << ++codeWidth;
        if (++nextCode > kLastStringCode) {
            tablesUsed = GifResetEncoder(encoder, clearCode);
            position = CheckSubBlock(file, block.get(), PackCode(clearCode, codeWidth, position, usedBits));
            nextCode = firstStringCode;
            codeWidth = firstCodeWidth;
            widenAt = 1 << codeWidth;
        }
        current = literalNode(value);
    }

    // An empty image has no string to write: the root holds none.
    if (pixelCount > 0) position = PackCode(current->code, codeWidth, position, usedBits);
    position = CheckFinalSubBlock(file, block.get(), position);
    // A reader widens when its next free code reaches 2^width; it reads the
    // end code with that width.
    if (nextCode == 1 << codeWidth) ++codeWidth;
    position = PackCode(endCode, codeWidth, position, usedBits);
    if (usedBits > 0) ++position;  // the last byte's unused high bits stay 0
    SendSubBlock(file, block.get(), position, static_cast<int>(CompleteBytes(block.get(), position)));
}

}  // namespace vislib
