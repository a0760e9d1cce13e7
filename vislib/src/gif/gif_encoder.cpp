// LZW encoding of a GIF image's indices into data sub-blocks (GIF89a
// appendix F and section 22). The dictionary is a string tree: a node with
// one child keeps it in a list, the first nodes of a generation to get a
// second child take one of the pool's direct tables, the rest grow lists.
// Every node also keeps a bit for each pixel value it has a child for, so a
// lookup that finds nothing never walks a list. Code 4095 is never given:
// after code 4094 the tree is reset and a clear code follows.
#include "gif/gif_encoder.h"

#include <cstring>
#include <memory>
#include <new>

namespace vislib {

namespace {

constexpr int kLiteralTableSize = 256;  // entries of every child table
constexpr int kLastStringCode = 4094;
constexpr int kFullSubBlock = 255;     // bytes
constexpr int kFinalSubBlock = 252;    // bytes, the last check before the end code

// Lives as long as its thread; each thread encodes one image at a time.
struct GifEncoderState {
    GifStringNode root{};
    uint16_t emptyTable[kLiteralTableSize] = {};  // stays all zero: leaves and lists find nothing here
    int freeBits = 8;                             // bits still free in the byte being filled, 1..8
};

thread_local GifEncoderState threadEncoder;

// The calling thread's state, taken once by each step. Not inlined: the
// compiler would otherwise look the thread's storage up again at every use
// inside the encoding loop rather than keep its address.
[[gnu::noinline]] GifEncoderState& ThreadEncoder() { return threadEncoder; }

template <typename T>
std::unique_ptr<T[]> Allocate(size_t count) {
    std::unique_ptr<T[]> buffer(new (std::nothrow) T[count]);
    if (!buffer) throw GifWriteFailure("out of memory");
    return buffer;
}

void WriteBytes(std::FILE* file, const uint8_t* bytes, size_t count) {
    if (std::fwrite(bytes, 1, count, file) != count) throw GifWriteFailure("write failed");
}

bool HasChild(const GifStringNode& node, uint8_t pixel) {
    return node.childPixels[pixel >> 6] >> (pixel & 63) & 1;
}

// A miss is answered by the presence bits alone; a list is walked only for a
// child known to be in it, so the walk needs no end test.
uint16_t FindChild(const GifStringNode& node, const GifNodePool& pool, uint8_t pixel) {
    if (!HasChild(node, pixel)) return 0;
    uint16_t child = node.children[pixel];  // direct in table nodes, 0 in the shared empty table
    if (child) return child;
    for (child = node.firstChild; pool.pixel[child] != pixel; child = pool.nextSibling[child]) {
    }
    return child;
}

uint16_t NewLeaf(GifStringPools& pools, int code, uint8_t pixel) {
    uint16_t number = static_cast<uint16_t>(++pools.nodesUsed);
    GifNodePool& pool = *pools.nodes;
    pool.nodes[number] = {{}, pools.emptyTable, 0, static_cast<uint16_t>(code), GifNodeKind::kLeaf};
    pool.nextSibling[number] = 0;
    pool.pixel[number] = pixel;
    return number;
}

void AddChild(GifStringNode& node, GifStringPools& pools, int code, uint8_t pixel) {
    uint16_t child = NewLeaf(pools, code, pixel);
    GifNodePool& pool = *pools.nodes;
    node.childPixels[pixel >> 6] |= uint64_t{1} << (pixel & 63);
    if (node.kind == GifNodeKind::kTable) {
        node.children[pixel] = child;
        return;
    }
    // The table pool runs out early in a generation; tested first, this
    // branch goes the same way for most of the generation's misses.
    if (pools.tablesUsed < kGifTablePoolSize && node.kind == GifNodeKind::kList &&
        !pool.nextSibling[node.firstChild]) {
        node.kind = GifNodeKind::kTable;
        node.children = pools.tables + kLiteralTableSize * pools.tablesUsed++;
        node.children[pool.pixel[node.firstChild]] = node.firstChild;
        node.children[pixel] = child;
        node.firstChild = 0;
        return;
    }
    // A leaf's empty list takes its first child the same way.
    pool.nextSibling[child] = node.firstChild;
    node.firstChild = child;
    node.kind = GifNodeKind::kList;
}

// The byte at position always holds the partly filled byte's bits, zero when
// it is empty: each code is merged into it and the next two bytes are written
// whole (at most 7 + 12 bits), which keeps the bytes past the code zero.
// freeBits is the thread's bit packer state.
inline uint8_t* PackCode(int code, int codeWidth, uint8_t* position, int& freeBits) {
    const int usedBits = 8 - freeBits;
    const uint32_t bits = position[0] | static_cast<uint32_t>(code) << usedBits;
    position[0] = static_cast<uint8_t>(bits);
    position[1] = static_cast<uint8_t>(bits >> 8);
    position[2] = static_cast<uint8_t>(bits >> 16);
    const int filledBits = usedBits + codeWidth;
    freeBits = 8 - (filledBits & 7);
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

void GifResetBitPacker() { ThreadEncoder().freeBits = 8; }

uint8_t* GifPutCode(int code, int codeWidth, uint8_t* position) {
    if (code == kGifPadToByte) {
        int& freeBits = ThreadEncoder().freeBits;
        if (freeBits < 8) ++position;
        freeBits = 8;
        return position;
    }
    return PackCode(code, codeWidth, position, ThreadEncoder().freeBits);
}

void GifResetEncoder(int literalCount, GifStringNode& root, GifStringPools& pools) {
    std::memset(pools.tables, 0, sizeof(uint16_t) * kLiteralTableSize * kGifTablePoolSize);
    pools.nodesUsed = 0;
    pools.tablesUsed = 1;
    constexpr uint64_t kAll = ~uint64_t{0};
    root = {{kAll, kAll, kAll, kAll}, pools.tables, 0, 0, GifNodeKind::kTable};
    for (int k = 0; k < literalCount; ++k)
        root.children[k] = NewLeaf(pools, k, static_cast<uint8_t>(k));
}

void GifEncodeLzw(std::FILE* file, const uint8_t* indices, int minCodeSize, size_t pixelCount) {
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    const int firstStringCode = clearCode + 2;
    const int firstCodeWidth = minCodeSize + 1;

    auto block = Allocate<uint8_t>(kGifBlockBufferSize);
    const auto codeSize = static_cast<uint8_t>(minCodeSize);
    WriteBytes(file, &codeSize, 1);
    auto nodes = Allocate<GifNodePool>(1);
    auto tables = Allocate<uint16_t>(static_cast<size_t>(kLiteralTableSize) * kGifTablePoolSize);
    GifEncoderState& encoder = ThreadEncoder();
    GifStringPools pools{nodes.get(), tables.get(), encoder.emptyTable, 0, 0};
    GifStringNode& root = encoder.root;
    int& freeBits = encoder.freeBits;

    GifResetBitPacker();
    GifResetEncoder(clearCode, root, pools);
    int nextCode = firstStringCode;
    int codeWidth = firstCodeWidth;  // bits, 9..12
    int widenAt = 1 << codeWidth;    // the next code at which the width grows
    block[1] = 0;
    uint8_t* position = PackCode(clearCode, codeWidth, block.get() + 1, freeBits);

    GifStringNode* current = &root;
    for (size_t i = 0; i < pixelCount; ++i) {
        const uint8_t pixel = indices[i];
        if (uint16_t child = FindChild(*current, *pools.nodes, pixel)) {
            current = &pools.nodes->nodes[child];
            continue;
        }
        AddChild(*current, pools, nextCode, pixel);
        position = CheckSubBlock(file, block.get(), PackCode(current->code, codeWidth, position, freeBits));
        if (nextCode == widenAt) widenAt = 1 << ++codeWidth;
        if (++nextCode > kLastStringCode) {
            GifResetEncoder(clearCode, root, pools);
            position = CheckSubBlock(file, block.get(), PackCode(clearCode, codeWidth, position, freeBits));
            nextCode = firstStringCode;
            codeWidth = firstCodeWidth;
            widenAt = 1 << codeWidth;
        }
        current = &pools.nodes->nodes[root.children[pixel]];
    }

    // An empty image has no string to write: the root holds none.
    if (pixelCount > 0) position = PackCode(current->code, codeWidth, position, freeBits);
    position = CheckFinalSubBlock(file, block.get(), position);
    // A reader widens when its next free code reaches 2^width; it reads the
    // end code with that width.
    if (nextCode == 1 << codeWidth) ++codeWidth;
    position = PackCode(endCode, codeWidth, position, freeBits);
    position = GifPutCode(kGifPadToByte, 0, position);
    SendSubBlock(file, block.get(), position, static_cast<int>(CompleteBytes(block.get(), position)));
}

}  // namespace vislib
