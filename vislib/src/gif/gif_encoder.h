// The GIF writer's LZW encoder (GIF89a appendix F) and its string tree. Only
// the writer and its tests include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace vislib {

// The writer's one internal exception: a buffer that cannot be allocated or a
// file that refuses bytes. Only SaveGif catches it.
struct GifWriteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int kGifNodePoolSize = 4094;   // nodes; one generation uses 4093
inline constexpr int kGifTablePoolSize = 20;    // child tables per generation, the root's first
inline constexpr int kGifListIndexSize = 16384;  // entries: a generation's list children fill at most a quarter,
                                                 // which keeps most probes to one entry
inline constexpr int kGifBlockBufferSize = 1001;  // bytes: length byte, then waiting bytes
inline constexpr int kGifPadToByte = -1;        // the code that makes GifPutCode finish a byte

enum class GifNodeKind : uint8_t { kLeaf, kList, kTable };

// One string of the dictionary. Children are node numbers in the node pool,
// 0 meaning none. A node's next sibling and pixel value are kept apart from
// this record, in GifNodePool's arrays.
struct GifStringNode {
    uint64_t childPixels[4];  // bit p set when the node has a child for pixel value p
    uint16_t* children;       // 256 entries: a table node's own, else the shared empty table
    uint16_t firstChild;      // list nodes: newest child first
    uint16_t code;            // 0 .. 4094; the root's is 0
    GifNodeKind kind;
};

// The node pool, one allocation; node 0 is never handed out. The arrays
// after the records, 3 bytes a node, keep what a list's order needs apart
// from the 48-byte records. The list index finds a list node's child in one
// or two probes instead of a walk of its siblings; the lists stay the tree's
// record of the children.
struct GifNodePool {
    GifStringNode nodes[kGifNodePoolSize];
    uint16_t nextSibling[kGifNodePoolSize];  // within the parent's list, 0 at its end
    uint8_t pixel[kGifNodePoolSize];         // the value that leads to the node from its parent
    uint32_t listIndex[kGifListIndexSize];   // open addressing; 0 is free
};

// The per-call pools of one encode, shared out afresh in every generation.
struct GifStringPools {
    GifNodePool* nodes;
    uint16_t* tables;      // kGifTablePoolSize tables of 256 entries
    uint32_t* listIndex;   // the node pool's
    uint16_t* emptyTable;  // the thread's shared empty child table
    int nodesUsed;         // nodes 1 .. nodesUsed are in use
    int tablesUsed;        // tables given out in this generation, the root's included
};

// Writes the code size byte and every data sub-block of the pixels' LZW
// codes, not the block terminator. Throws GifWriteFailure when a buffer
// cannot be allocated or the file refuses bytes; frees its buffers on every
// path.
void GifEncodeLzw(std::FILE* file, const uint8_t* indices, int minCodeSize, size_t pixelCount);

// Empties every table of the pool, starts the node pool again and gives the
// root a leaf for each literal code 0 .. literalCount - 1.
void GifResetEncoder(int literalCount, GifStringNode& root, GifStringPools& pools);

// Appends the code's codeWidth bits (at most 12), lowest first, at position
// (the byte being filled, which holds the bits already in it and is 0 when
// empty) and returns the new position; the two bytes after position are
// overwritten. Called with kGifPadToByte it instead moves past a partly
// filled byte, whose unused high bits stay 0.
uint8_t* GifPutCode(int code, int codeWidth, uint8_t* position);

// Starts the bit packer on an empty byte, as every encode does.
void GifResetBitPacker();

}  // namespace vislib
