// The GIF writer's LZW encoder (GIF89a appendix F) and its string tree. Only
// the writer and its tests include this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/internal_failure.h"

namespace vislib {

inline constexpr int kGifNodePoolSize = 4094;   // nodes; one generation uses 4093
inline constexpr int kGifTablePoolSize = 20;    // child tables per generation, the root's first
inline constexpr int kGifListIndexSize = 16384;  // entries: a generation's list children fill at most a quarter,
                                                 // which keeps most probes to one entry
inline constexpr int kGifBlockBufferSize = 1001;  // bytes: length byte, then waiting bytes
inline constexpr int kGifChildTableSize = 256;  // entries of every child table: one per pixel value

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

// One encode's state, one allocation made by GifEncodeLzw and handed to the
// steps that share out its pools: the string tree's node pool and child
// tables, its root, and the child table that leaves and lists share.
struct GifEncoder {
    GifNodePool nodes;
    uint16_t tables[kGifTablePoolSize * kGifChildTableSize];  // kGifTablePoolSize tables, the root's first
    GifStringNode root;
    uint16_t emptyTable[kGifChildTableSize] = {};  // stays all zero: leaves and lists find nothing here
};

// Where the encoder's pools lie, taken once for the encoding loop so that
// the compiler holds the addresses in registers.
struct GifStringPools {
    GifNodePool* nodes;
    uint16_t* tables;      // the encoder's child tables
    uint32_t* listIndex;   // the node pool's
    uint16_t* emptyTable;  // the encoder's shared empty child table
};

// Writes the code size byte and every data sub-block of the pixels' LZW
// codes, not the block terminator. Throws InternalFailure when a buffer
// cannot be allocated or the file refuses bytes; frees its buffers on every
// path.
void GifEncodeLzw(std::FILE* file, const uint8_t* indices, int minCodeSize, size_t pixelCount);

// The encoder's pools.
GifStringPools GifPoolsOf(GifEncoder& encoder);

// Empties every table of the encoder's pools, starts the node pool again
// and gives the root a leaf (nodes 1 .. literalCount) for each literal code
// 0 .. literalCount - 1. Returns the child tables the new generation has
// given out: the root's.
int GifResetEncoder(GifEncoder& encoder, int literalCount);

}  // namespace vislib
