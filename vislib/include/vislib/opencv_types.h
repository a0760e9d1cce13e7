/*
 * The C types, constants and inline constructors of the installed OpenCV
 * core and image-processing libraries, for callers compiled as C (vislib.h
 * includes it there; C++ callers get OpenCV's own C headers instead). Each
 * structure has the installed libraries' layout, field for field, so a C and
 * a C++ program hand the libraries the same bytes. The element types and
 * their type codes (CV_8UC3 ...) and the version come from OpenCV's two
 * headers that are plain C.
 */
#ifndef VISLIB_OPENCV_TYPES_H
#define VISLIB_OPENCV_TYPES_H

#ifdef __cplusplus
#error "vislib/opencv_types.h is for C; in C++ vislib.h takes OpenCV's own C headers"
#endif

#include <assert.h>
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <opencv2/core/hal/interface.h> /* uchar, int64, CV_8U, CV_MAKETYPE, CV_8UC3 ... */
#include <opencv2/core/version.hpp>     /* CV_VERSION, CV_MAJOR_VERSION ... */

/* ---- Declaration helpers ------------------------------------------------------ */

#define CV_INLINE static inline
#define CV_EXTERN_C
#define CV_EXPORTS
#define CV_CDECL
#define CV_STDCALL
/* C has no default arguments, so the default is dropped and a C caller must pass every argument of
   a function declared with it. */
#define CV_DEFAULT(val)
/* With the three helpers above empty, a declaration such as CVAPI(int) f(void) reduces to int
   f(void), which is already C linkage in a C translation unit. */
#define CVAPI(rettype) CV_EXTERN_C CV_EXPORTS rettype CV_CDECL
#define CV_IMPL CV_EXTERN_C
#define CV_EXTERN_C_FUNCPTR(x) typedef x
#define CV_STRUCT_INITIALIZER {0}

/* ---- Numbers ------------------------------------------------------------------- */

#define CV_PI   3.1415926535897932384626433832795
#define CV_2PI  6.283185307179586476925286766559
#define CV_LOG2 0.69314718055994530941723212145818

#ifndef MIN
/* Both this and MAX evaluate the chosen argument twice, so an argument with a side effect, such as
   i++, would be applied twice. */
#define MIN(a, b) ((a) > (b) ? (b) : (a))
#endif
#ifndef MAX
#define MAX(a, b) ((a) < (b) ? (b) : (a))
#endif

/* The caller supplies t, a scratch variable of the same type; it ends up holding the old a. */
#define CV_SWAP(a, b, t) ((t) = (a), (a) = (b), (b) = (t))
/* Branch-free minimum for integers: when a < b the mask is 1 - 1 = 0 and a survives; otherwise it
   is -1 and a ^ a ^ b leaves b. With a = 5 and b = 3 the mask is all ones, giving 3. CV_IMAX
   reverses the comparison. */
#define CV_IMIN(a, b) ((a) ^ (((a) ^ (b)) & (((a) < (b)) - 1)))
#define CV_IMAX(a, b) ((a) ^ (((a) ^ (b)) & (((a) > (b)) - 1)))
/* For a negative a this is ~a + 1, so -7 becomes 6 + 1 = 7; for the rest both terms are 0. The
   most negative int has no positive counterpart and cannot be passed. */
#define CV_IABS(a) (((a) ^ ((a) < 0 ? -1 : 0)) - ((a) < 0 ? -1 : 0))
/* Gives -1, 0 or 1 without subtracting the operands, so it cannot overflow as a - b could. */
#define CV_CMP(a, b) (((a) > (b)) - ((a) < (b)))
#define CV_SIGN(a) CV_CMP((a), 0)
#define cvInvSqrt(value) ((float)(1. / sqrt(value)))
#define cvSqrt(value) ((float)sqrt(value))

/* Gives access to the bits of a float as an integer without a pointer cast: storing 1.0f in f
   makes u read 0x3f800000. */
typedef union Cv32suf {
    int i;
    unsigned u;
    float f;
} Cv32suf;

/* The 64-bit counterpart, used by cvIsNaN and cvIsInf to examine a double's bits. */
typedef union Cv64suf {
    int64 i;
    uint64 u;
    double f;
} Cv64suf;

/* Rounds to the nearest integer, halves to even, as the library rounds. */
CV_INLINE int cvRound(double value)
{
#if defined(__x86_64__) && defined(__SSE2__)
    /* The instruction follows the processor's current rounding mode, to nearest even unless the
       program changed it: 2.5 gives 2 and 3.5 gives 4. A value outside the range of int, or a NaN,
       gives the most negative int. */
    return _mm_cvtsd_si32(_mm_set_sd(value));
#else
    return (int)lrint(value);
#endif
}

CV_INLINE int cvFloor(double value)
{
    /* The cast truncates towards zero, which is too high for negative fractions; the comparison
       then subtracts 1. For -1.5 the cast gives -1, -1 > -1.5 holds, and the result is -2. The
       value must fit in an int, since the cast is undefined otherwise. */
    int i = (int)value;
    return i - (i > value);
}

CV_INLINE int cvCeil(double value)
{
    /* Mirror image of cvFloor: truncation is too low only for positive fractions, so 1.2 gives 1 +
       1 = 2 while -1.5 stays at -1. The same range limit applies. */
    int i = (int)value;
    return i + (i < value);
}

CV_INLINE int cvIsNaN(double value)
{
    /* The test works on the bits rather than on value != value, so it still holds when the
       compiler is told to assume that no NaN occurs. */
    Cv64suf bits;
    bits.f = value;
    /* Masking drops the sign bit, and 1 is added if any low mantissa bit is set. Infinity gives
       exactly 0x7ff00000 and fails the comparison; a NaN whose only mantissa bits lie in the low
       word gives 0x7ff00001 and passes. */
    return ((unsigned)(bits.u >> 32) & 0x7fffffff) + ((unsigned)bits.u != 0) > 0x7ff00000;
}

CV_INLINE int cvIsInf(double value)
{
    Cv64suf bits;
    bits.f = value;
    /* Both infinities match because the sign bit is masked off; a nonzero low word would make the
       value a NaN instead. */
    return ((unsigned)(bits.u >> 32) & 0x7fffffff) == 0x7ff00000 && (unsigned)bits.u == 0;
}

/* The multiply-with-carry generator of the core's C interface. */
typedef uint64 CvRNG;
/* The multiplier is part of the sequence: changing it makes every seed yield different numbers. */
#define CV_RNG_COEFF 4164903690U

CV_INLINE CvRNG cvRNG(int64 seed)
{
    /* A zero state would stay zero for good, since 0 * CV_RNG_COEFF + 0 is 0, so seed 0 is
       replaced by all ones. */
    return seed ? (uint64)seed : (uint64)(int64)-1;
}

CV_INLINE unsigned cvRandInt(CvRNG* rng)
{
    uint64 state = *rng;
    /* The low half of the state is the last number and the high half the carry. The cast to
       unsigned keeps only the low half in the product, and the sum cannot exceed 64 bits. From
       state 1 the new state is 4164903690 with carry 0. */
    state = (uint64)(unsigned)state * CV_RNG_COEFF + (state >> 32);
    *rng = state;
    /* The low 32 bits are the random number; the carry stays in the state for the next call. The
       state is updated without locking, so threads need a generator each. */
    return (unsigned)state;
}

/* In [0, 1). */
CV_INLINE double cvRandReal(CvRNG* rng)
{
    /* The largest input, 4294967295, gives just under 1, so 1 itself is never returned. After
       cvRNG(1) the first result is 4164903690 / 2^32, about 0.9697. */
    return cvRandInt(rng) * 2.3283064365386962890625e-10; /* 2^-32 */
}

/* ---- Error codes ------------------------------------------------------------------ */

typedef int CVStatus;
/* Only CV_StsOk is zero and all the others are negative, so a status can be tested by sign. The
   numbers are exchanged with the library and must keep these values. */
enum {
    CV_StsOk = 0,
    CV_StsBackTrace = -1,
    CV_StsError = -2,
    CV_StsInternal = -3,
    CV_StsNoMem = -4,
    CV_StsBadArg = -5,
    CV_StsBadFunc = -6,
    CV_StsNoConv = -7,
    CV_StsAutoTrace = -8,
    CV_HeaderIsNull = -9,
    CV_BadImageSize = -10,
    CV_BadOffset = -11,
    CV_BadDataPtr = -12,
    CV_BadStep = -13,
    CV_BadModelOrChSeq = -14,
    CV_BadNumChannels = -15,
    CV_BadNumChannel1U = -16,
    CV_BadDepth = -17,
    CV_BadAlphaChannel = -18,
    CV_BadOrder = -19,
    CV_BadOrigin = -20,
    CV_BadAlign = -21,
    CV_BadCallBack = -22,
    CV_BadTileSize = -23,
    CV_BadCOI = -24,
    CV_BadROISize = -25,
    CV_MaskIsTiled = -26,
    CV_StsNullPtr = -27,
    CV_StsVecLengthErr = -28,
    CV_StsFilterStructContentErr = -29,
    CV_StsKernelStructContentErr = -30,
    CV_StsFilterOffsetErr = -31,
    CV_StsBadSize = -201,
    CV_StsDivByZero = -202,
    CV_StsInplaceNotSupported = -203,
    CV_StsObjectNotFound = -204,
    CV_StsUnmatchedFormats = -205,
    CV_StsBadFlag = -206,
    CV_StsBadPoint = -207,
    CV_StsBadMask = -208,
    CV_StsUnmatchedSizes = -209,
    CV_StsUnsupportedFormat = -210,
    CV_StsOutOfRange = -211,
    CV_StsParseError = -212,
    CV_StsNotImplemented = -213,
    CV_StsBadMemBlock = -214,
    CV_StsAssert = -215,
    CV_GpuNotSupported = -216,
    CV_GpuApiCallError = -217,
    CV_OpenGlNotSupported = -218,
    CV_OpenGlApiCallError = -219,
    CV_OpenCLApiCallError = -220,
    CV_OpenCLDoubleNotSupported = -221,
    CV_OpenCLInitError = -222,
    CV_OpenCLNoAMDBlasFft = -223
};

/* ---- Type codes of matrices and images ----------------------------------------- */

#define CV_MAT_CN_MASK ((CV_CN_MAX - 1) << CV_CN_SHIFT)
/* The channel count is stored less one above the depth bits, hence the + 1: CV_8UC3 is 16, 16 >> 3
   is 2, and the result is 3. */
#define CV_MAT_CN(flags) ((((flags) & CV_MAT_CN_MASK) >> CV_CN_SHIFT) + 1)
#define CV_MAT_TYPE_MASK (CV_DEPTH_MAX * CV_CN_MAX - 1)
/* Strips the magic number and the flags from a type field, leaving depth and channels; do this
   before comparing with a code such as CV_32FC1. */
#define CV_MAT_TYPE(flags) ((flags) & CV_MAT_TYPE_MASK)
#define CV_MAT_CONT_FLAG_SHIFT 14
/* Set when the rows follow each other with no gap, so the whole matrix may be processed as one
   long row. */
#define CV_MAT_CONT_FLAG (1 << CV_MAT_CONT_FLAG_SHIFT)
#define CV_IS_MAT_CONT(flags) ((flags) & CV_MAT_CONT_FLAG)
#define CV_IS_CONT_MAT CV_IS_MAT_CONT
#define CV_SUBMAT_FLAG_SHIFT 15
#define CV_SUBMAT_FLAG (1 << CV_SUBMAT_FLAG_SHIFT)
#define CV_IS_SUBMAT(flags) ((flags) & CV_MAT_SUBMAT_FLAG)
/* Bytes of one channel, and of one element, of a type code. */
#define CV_ELEM_SIZE1(type) ((0x28442211 >> CV_MAT_DEPTH(type) * 4) & 15)
/* CV_8UC3 gives 3 * 1 = 3 bytes and CV_32FC2 gives 2 * 4 = 8. */
#define CV_ELEM_SIZE(type) (CV_MAT_CN(type) * CV_ELEM_SIZE1(type))

/* ---- Images (IplImage) ---------------------------------------------------------- */

typedef void CvArr; /* an IplImage, CvMat, CvMatND, CvSparseMat or CvSeq */

/* The low bits of a depth count the bits of a channel and this top bit marks signed integers. It
   alone separates IPL_DEPTH_32S from IPL_DEPTH_32F. The constant is unsigned, while IplImage.depth
   is an int and so holds a signed depth as a negative number. */
#define IPL_DEPTH_SIGN 0x80000000
#define IPL_DEPTH_1U    1
#define IPL_DEPTH_8U    8
#define IPL_DEPTH_16U  16
#define IPL_DEPTH_32F  32
#define IPL_DEPTH_64F  64
#define IPL_DEPTH_8S  (IPL_DEPTH_SIGN | 8)
#define IPL_DEPTH_16S (IPL_DEPTH_SIGN | 16)
#define IPL_DEPTH_32S (IPL_DEPTH_SIGN | 32)

#define IPL_DATA_ORDER_PIXEL 0
#define IPL_DATA_ORDER_PLANE 1
#define IPL_ORIGIN_TL 0
#define IPL_ORIGIN_BL 1

#define IPL_ALIGN_4BYTES   4
#define IPL_ALIGN_8BYTES   8
#define IPL_ALIGN_16BYTES 16
#define IPL_ALIGN_32BYTES 32
#define IPL_ALIGN_DWORD IPL_ALIGN_4BYTES
#define IPL_ALIGN_QWORD IPL_ALIGN_8BYTES

#define IPL_BORDER_CONSTANT    0
#define IPL_BORDER_REPLICATE   1
#define IPL_BORDER_REFLECT     2
#define IPL_BORDER_WRAP        3
#define IPL_BORDER_REFLECT_101 4
#define IPL_BORDER_TRANSPARENT 5

#define IPL_IMAGE_HEADER 1
#define IPL_IMAGE_DATA   2
#define IPL_IMAGE_ROI    4

/* Left incomplete: C code can only carry the pointer that IplImage holds. */
typedef struct _IplTileInfo IplTileInfo;

typedef struct _IplROI {
    int coi; /* channel of interest, 1-based; 0 all channels */
    int xOffset;
    int yOffset;
    int width;
    int height;
} IplROI;

/* The field order and types are fixed by the library's binary layout, so a field cannot be moved,
   resized or inserted, even one the program does not use. */
typedef struct _IplImage {
    int nSize; /* sizeof(IplImage) */
    int ID;
    int nChannels;
    int alphaChannel;
    int depth; /* IPL_DEPTH_* */
    char colorModel[4];
    char channelSeq[4];
    int dataOrder; /* IPL_DATA_ORDER_PIXEL: channels interleaved */
    int origin;    /* IPL_ORIGIN_TL: first row at the top; IPL_ORIGIN_BL: at the bottom */
    int align;
    int width;
    int height;
    struct _IplROI* roi; /* null: the whole image */
    struct _IplImage* maskROI;
    void* imageId;
    struct _IplTileInfo* tileInfo;
    int imageSize; /* bytes of imageData: height * widthStep */
    char* imageData;
    int widthStep; /* bytes from one row to the next */
    int BorderMode[4];
    int BorderConst[4];
    /* The start of the allocated block, which is what gets freed; imageData may point further in,
       for alignment. */
    char* imageDataOrigin;
} IplImage;

/* values holds nCols * nRows entries, row by row; the anchor is the cell, counted from 0, that
   lies over the pixel being computed. */
typedef struct _IplConvKernel {
    int nCols;
    int nRows;
    int anchorX;
    int anchorY;
    int* values;
    int nShiftR;
} IplConvKernel;

typedef struct _IplConvKernelFP {
    int nCols;
    int nRows;
    int anchorX;
    int anchorY;
    float* values;
} IplConvKernelFP;

/* An image carries no magic number; its first int is its own size. The matrix, sequence and set
   structures have a magic number in the upper half of their first int, so reading that int is
   enough to tell what a CvArr pointer refers to. */
#define IPL_IMAGE_MAGIC_VAL ((int)sizeof(IplImage))
#define CV_TYPE_NAME_IMAGE "opencv-image"
#define CV_IS_IMAGE_HDR(img) \
    ((img) != NULL && ((const IplImage*)(img))->nSize == sizeof(IplImage))
/* Also requires pixel data, so a header without data passes CV_IS_IMAGE_HDR but not this. The null
   test comes first and guards the field reads. */
#define CV_IS_IMAGE(img) (CV_IS_IMAGE_HDR(img) && ((IplImage*)img)->imageData != NULL)
/* The element of the given C type at row, col of an image (no check). */
#define CV_IMAGE_ELEM(image, elemtype, row, col) \
    (((elemtype*)((image)->imageData + (image)->widthStep * (row)))[(col)])

/* Returns an empty header that CV_IS_IMAGE_HDR accepts and CV_IS_IMAGE rejects, because imageData
   is still null. */
CV_INLINE IplImage cvIplImage(void)
{
    IplImage self;
    /* Zeroing everything also makes roi null, which selects the whole image, and leaves no pointer
       with an indeterminate value. */
    memset(&self, 0, sizeof(self));
    self.nSize = sizeof(IplImage);
    return self;
}

/* ---- Matrices (CvMat, CvMatND, CvSparseMat) ------------------------------------------ */

#define CV_AUTO_STEP 0x7fffffff
#define CV_WHOLE_ARR cvSlice(0, 0x3fffffff)
/* The upper 16 bits identify the structure; the lower 16 hold the type code in bits 0 to 11 and
   the flags above it, up to bit 15. */
#define CV_MAGIC_MASK 0xFFFF0000
#define CV_MAT_MAGIC_VAL 0x42420000
#define CV_TYPE_NAME_MAT "opencv-matrix"

/* The data members are views of one address, so choosing fl or db does not convert anything; the
   member must agree with the depth in type. Row r begins r * step bytes after data.ptr. */
typedef struct CvMat {
    int type; /* CV_MAT_MAGIC_VAL | flags | type code */
    int step; /* bytes from one row to the next */
    int* refcount;
    int hdr_refcount;
    union {
        uchar* ptr;
        short* s;
        int* i;
        float* fl;
        double* db;
    } data;
    int rows;
    int cols;
} CvMat;

/* Requires at least one row and one column; CV_IS_MAT_HDR_Z also accepts an empty matrix. Neither
   looks at the data pointer, which CV_IS_MAT adds. */
#define CV_IS_MAT_HDR(mat)                                                        \
    ((mat) != NULL && (((const CvMat*)(mat))->type & CV_MAGIC_MASK) == CV_MAT_MAGIC_VAL && \
     ((const CvMat*)(mat))->cols > 0 && ((const CvMat*)(mat))->rows > 0)
#define CV_IS_MAT_HDR_Z(mat)                                                      \
    ((mat) != NULL && (((const CvMat*)(mat))->type & CV_MAGIC_MASK) == CV_MAT_MAGIC_VAL && \
     ((const CvMat*)(mat))->cols >= 0 && ((const CvMat*)(mat))->rows >= 0)
#define CV_IS_MAT(mat) (CV_IS_MAT_HDR(mat) && ((const CvMat*)(mat))->data.ptr != NULL)
/* Clearing the CV_8SC1 bit from the mask lets both one-channel 8-bit types, signed and unsigned,
   pass; another depth or a second channel leaves a bit set. */
#define CV_IS_MASK_ARR(mat) (((mat)->type & (CV_MAT_TYPE_MASK & ~CV_8SC1)) == 0)
/* XOR leaves a bit wherever the two fields differ and the mask discards differences in flags, so a
   continuous and a padded matrix of one type compare equal. */
#define CV_ARE_TYPES_EQ(mat1, mat2) ((((mat1)->type ^ (mat2)->type) & CV_MAT_TYPE_MASK) == 0)
#define CV_ARE_CNS_EQ(mat1, mat2) ((((mat1)->type ^ (mat2)->type) & CV_MAT_CN_MASK) == 0)
#define CV_ARE_DEPTHS_EQ(mat1, mat2) \
    ((((mat1)->type ^ (mat2)->type) & CV_MAT_DEPTH_MASK) == 0)
#define CV_ARE_SIZES_EQ(mat1, mat2) \
    ((mat1)->rows == (mat2)->rows && (mat1)->cols == (mat2)->cols)
/* For a header accepted by CV_IS_MAT_HDR both sizes are positive, so the OR is 1 only for a 1 by 1
   matrix. */
#define CV_IS_MAT_CONST(mat) (((mat)->rows | (mat)->cols) == 1)

/* The matrix depth (CV_8U ...) of an image depth (IPL_DEPTH_8U ...). */
#define IPL2CV_DEPTH(depth)                                                              \
    ((((CV_8U) + (CV_16U << 4) + (CV_32F << 8) + (CV_64F << 16) + (CV_8S << 20) +        \
       (CV_16S << 24) + (CV_32S << 28)) >>                                               \
      ((((depth) & 0xF0) >> 2) + (((depth) & IPL_DEPTH_SIGN) ? 20 : 0))) &               \
     15)

/* A continuous matrix header over data (not copied; null for none yet). */
CV_INLINE CvMat cvMat(int rows, int cols, int type, void* data)
{
    CvMat m;
    /* Rejects the one depth code above CV_64F that the three depth bits can hold. The check
       vanishes when NDEBUG is defined. */
    assert((unsigned)CV_MAT_DEPTH(type) <= CV_64F);
    /* Lets a caller pass another matrix's whole type field: its magic number and flags are removed
       before new ones are added. */
    type = CV_MAT_TYPE(type);
    m.type = CV_MAT_MAGIC_VAL | CV_MAT_CONT_FLAG | type;
    m.cols = cols;
    m.rows = rows;
    /* No padding is assumed, which is what justifies the continuous flag: 640 columns of CV_8UC3
       give 1920 bytes. For padded rows the caller must set the step and clear that flag. */
    m.step = m.cols * CV_ELEM_SIZE(type);
    m.data.ptr = (uchar*)data;
    /* No count is kept for the caller's buffer, so the buffer must outlive the header and its
       owner must free it. */
    m.refcount = NULL;
    m.hdr_refcount = 0;
    return m;
}

/* Element access without a function call (row and col checked by assert only). */
#define CV_MAT_ELEM_PTR_FAST(mat, row, col, pix_size)                                   \
    (assert((unsigned)(row) < (unsigned)(mat).rows && (unsigned)(col) < (unsigned)(mat).cols), \
     (mat).data.ptr + (size_t)(mat).step * (row) + (pix_size) * (col))
/* Takes the element size from the matrix type, so it suits any channel count. mat is the structure
   itself, not a pointer to it. */
#define CV_MAT_ELEM_PTR(mat, row, col) \
    CV_MAT_ELEM_PTR_FAST(mat, row, col, CV_ELEM_SIZE((mat).type))
/* Here sizeof(elemtype) is the distance between columns, so elemtype must be as large as a whole
   element. In a CV_32FC1 matrix with step 40, row 2, column 3 lies at byte 2 * 40 + 3 * 4 = 92. */
#define CV_MAT_ELEM(mat, elemtype, row, col) \
    (*(elemtype*)CV_MAT_ELEM_PTR_FAST(mat, row, col, sizeof(elemtype)))

/* An element of a one-channel float or double matrix. */
CV_INLINE double cvmGet(const CvMat* mat, int row, int col)
{
    int type = CV_MAT_TYPE(mat->type);
    /* The unsigned casts make a negative index huge, so one comparison covers both ends of the
       range. */
    assert((unsigned)row < (unsigned)mat->rows && (unsigned)col < (unsigned)mat->cols);
    if (type == CV_32FC1)
        return ((float*)(void*)(mat->data.ptr + (size_t)mat->step * row))[col];
    /* Only two types are handled. With NDEBUG this check is gone and the data is read as double,
       so the caller must guarantee the type. */
    assert(type == CV_64FC1);
    return ((double*)(void*)(mat->data.ptr + (size_t)mat->step * row))[col];
}

CV_INLINE void cvmSet(CvMat* mat, int row, int col, double value)
{
    int type = CV_MAT_TYPE(mat->type);
    assert((unsigned)row < (unsigned)mat->rows && (unsigned)col < (unsigned)mat->cols);
    /* Storing in a float matrix rounds the value, so cvmGet may return a slightly different
       number: 0.1 comes back as about 0.100000001. */
    if (type == CV_32FC1) {
        ((float*)(void*)(mat->data.ptr + (size_t)mat->step * row))[col] = (float)value;
    } else {
        assert(type == CV_64FC1);
        ((double*)(void*)(mat->data.ptr + (size_t)mat->step * row))[col] = value;
    }
}

/* The image depth (IPL_DEPTH_8U ...) of a matrix type code. */
CV_INLINE int cvIplDepth(int type)
{
    int depth = CV_MAT_DEPTH(type);
    /* CV_16SC1 gives 2 * 8 = 16 with the sign flag added, which is IPL_DEPTH_16S; CV_32FC1 gives
       plain 32. The channel count is ignored. */
    return CV_ELEM_SIZE1(depth) * 8 |
           (depth == CV_8S || depth == CV_16S || depth == CV_32S ? IPL_DEPTH_SIGN : 0);
}

#define CV_MATND_MAGIC_VAL 0x42430000
#define CV_TYPE_NAME_MATND "opencv-nd-matrix"
#define CV_MAX_DIM 32

/* Only the first dims entries of dim are in use. Each step is in bytes, so an element's address is
   data.ptr plus the sum of index times step over the dimensions. */
typedef struct CvMatND {
    int type;
    int dims;
    int* refcount;
    int hdr_refcount;
    union {
        uchar* ptr;
        float* fl;
        double* db;
        int* i;
        short* s;
    } data;
    struct {
        int size;
        int step;
    } dim[CV_MAX_DIM];
} CvMatND;

/* The result has no magic number yet, so CV_IS_MATND_HDR is false for it until it is initialised. */
CV_INLINE CvMatND cvMatND(void)
{
    CvMatND self;
    memset(&self, 0, sizeof(self));
    return self;
}

#define CV_IS_MATND_HDR(mat) \
    ((mat) != NULL && (((const CvMatND*)(mat))->type & CV_MAGIC_MASK) == CV_MATND_MAGIC_VAL)
#define CV_IS_MATND(mat) (CV_IS_MATND_HDR(mat) && ((const CvMatND*)(mat))->data.ptr != NULL)

#define CV_SPARSE_MAT_MAGIC_VAL 0x42440000
#define CV_TYPE_NAME_SPARSE_MAT "opencv-sparse-matrix"

/* Declared ahead because CvSparseMat points to a set, while CvSet itself is built from the
   sequence fields further down. */
struct CvSet;

/* Stores only the elements that exist. Each hashtable entry heads a chain of CvSparseNode linked
   by next, and the nodes are allocated from heap. */
typedef struct CvSparseMat {
    int type;
    int dims;
    int* refcount;
    int hdr_refcount;
    struct CvSet* heap;
    void** hashtable;
    int hashsize;
    int valoffset;
    int idxoffset;
    int size[CV_MAX_DIM];
} CvSparseMat;

#define CV_IS_SPARSE_MAT_HDR(mat) \
    ((mat) != NULL &&             \
     (((const CvSparseMat*)(mat))->type & CV_MAGIC_MASK) == CV_SPARSE_MAT_MAGIC_VAL)
#define CV_IS_SPARSE_MAT(mat) CV_IS_SPARSE_MAT_HDR(mat)

/* Just the head of a node: the element's value and its index tuple follow in the same allocation,
   at the matrix's valoffset and idxoffset. */
typedef struct CvSparseNode {
    unsigned hashval;
    struct CvSparseNode* next;
} CvSparseNode;

/* curidx is the current hash bucket; when a chain ends the walk goes on to the next bucket, so
   elements come in hash order, not index order. */
typedef struct CvSparseMatIterator {
    CvSparseMat* mat;
    CvSparseNode* node;
    int curidx;
} CvSparseMatIterator;

/* The cast to uchar* makes the offset count bytes rather than nodes. The caller casts the result
   to the matrix's element type. */
#define CV_NODE_VAL(mat, node) ((void*)((uchar*)(node) + (mat)->valoffset))
#define CV_NODE_IDX(mat, node) ((int*)((uchar*)(node) + (mat)->idxoffset))

/* ---- Histograms ------------------------------------------------------------------ */

typedef int CvHistType;
#define CV_HIST_MAGIC_VAL 0x42450000
/* A bit in the type field, unlike CV_HIST_UNIFORM, which is the plain 1 passed as an argument. */
#define CV_HIST_UNIFORM_FLAG (1 << 10)
#define CV_HIST_RANGES_FLAG (1 << 11)
#define CV_HIST_ARRAY 0
#define CV_HIST_SPARSE 1
#define CV_HIST_TREE CV_HIST_SPARSE
#define CV_HIST_UNIFORM 1

/* bins refers to a dense or a sparse matrix; CV_IS_SPARSE_HIST tells which by reading the magic
   number at the start of what it points to. */
typedef struct CvHistogram {
    int type;
    CvArr* bins;
    float thresh[CV_MAX_DIM][2]; /* the bins' bounds of a uniform histogram */
    float** thresh2;             /* those of a non-uniform one */
    CvMatND mat;
} CvHistogram;

#define CV_IS_HIST(hist)                                                           \
    ((hist) != NULL && (((CvHistogram*)(hist))->type & CV_MAGIC_MASK) == CV_HIST_MAGIC_VAL && \
     (hist)->bins != NULL)
#define CV_IS_UNIFORM_HIST(hist) (((hist)->type & CV_HIST_UNIFORM_FLAG) != 0)
#define CV_IS_SPARSE_HIST(hist) CV_IS_SPARSE_MAT((hist)->bins)
#define CV_HIST_HAS_RANGES(hist) (((hist)->type & CV_HIST_RANGES_FLAG) != 0)

/* ---- Points, sizes, rectangles, scalars ---------------------------------------------- */

typedef struct CvRect {
    int x;
    int y;
    int width;
    int height;
} CvRect;

CV_INLINE CvRect cvRect(int x, int y, int width, int height)
{
    CvRect r;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    return r;
}

CV_INLINE IplROI cvRectToROI(CvRect rect, int coi)
{
    IplROI roi;
    roi.xOffset = rect.x;
    roi.yOffset = rect.y;
    roi.width = rect.width;
    roi.height = rect.height;
    roi.coi = coi;
    return roi;
}

/* The channel of interest has no place in a CvRect and is lost, so a round trip needs it passed to
   cvRectToROI again. */
CV_INLINE CvRect cvROIToRect(IplROI roi)
{
    return cvRect(roi.xOffset, roi.yOffset, roi.width, roi.height);
}

/* These are bits: type 3, both together, stops at whichever limit is reached first. */
#define CV_TERMCRIT_ITER 1
#define CV_TERMCRIT_NUMBER CV_TERMCRIT_ITER
#define CV_TERMCRIT_EPS 2

typedef struct CvTermCriteria {
    int type; /* CV_TERMCRIT_ITER and/or CV_TERMCRIT_EPS */
    int max_iter;
    double epsilon;
} CvTermCriteria;

/* epsilon kept as given, as C++ callers of vislib.h get it. */
CV_INLINE CvTermCriteria cvTermCriteria(int type, int max_iter, double epsilon)
{
    CvTermCriteria t;
    t.type = type;
    t.max_iter = max_iter;
    t.epsilon = epsilon;
    return t;
}

typedef struct CvPoint {
    int x;
    int y;
} CvPoint;

CV_INLINE CvPoint cvPoint(int x, int y)
{
    CvPoint p;
    p.x = x;
    p.y = y;
    return p;
}

typedef struct CvPoint2D32f {
    float x;
    float y;
} CvPoint2D32f;

/* Arguments are double for convenience but stored as float, so digits beyond float precision are
   lost. */
CV_INLINE CvPoint2D32f cvPoint2D32f(double x, double y)
{
    CvPoint2D32f p;
    p.x = (float)x;
    p.y = (float)y;
    return p;
}

CV_INLINE CvPoint2D32f cvPointTo32f(CvPoint point)
{
    /* Coordinates beyond 2^24 in magnitude may not survive: 16777217 becomes 16777216. */
    return cvPoint2D32f((float)point.x, (float)point.y);
}

CV_INLINE CvPoint cvPointFrom32f(CvPoint2D32f point)
{
    /* Halves go to the even neighbour, so (2.5, 3.5) becomes (2, 4). */
    return cvPoint(cvRound(point.x), cvRound(point.y));
}

typedef struct CvPoint3D32f {
    float x;
    float y;
    float z;
} CvPoint3D32f;

CV_INLINE CvPoint3D32f cvPoint3D32f(double x, double y, double z)
{
    CvPoint3D32f p;
    p.x = (float)x;
    p.y = (float)y;
    p.z = (float)z;
    return p;
}

typedef struct CvPoint2D64f {
    double x;
    double y;
} CvPoint2D64f;

CV_INLINE CvPoint2D64f cvPoint2D64f(double x, double y)
{
    CvPoint2D64f p;
    p.x = x;
    p.y = y;
    return p;
}

typedef struct CvPoint3D64f {
    double x;
    double y;
    double z;
} CvPoint3D64f;

CV_INLINE CvPoint3D64f cvPoint3D64f(double x, double y, double z)
{
    CvPoint3D64f p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

typedef struct CvSize {
    int width;
    int height;
} CvSize;

CV_INLINE CvSize cvSize(int width, int height)
{
    CvSize s;
    s.width = width;
    s.height = height;
    return s;
}

typedef struct CvSize2D32f {
    float width;
    float height;
} CvSize2D32f;

CV_INLINE CvSize2D32f cvSize2D32f(double width, double height)
{
    CvSize2D32f s;
    s.width = (float)width;
    s.height = (float)height;
    return s;
}

/* A rotated rectangle: its centre, its size and its angle in degrees. */
typedef struct CvBox2D {
    CvPoint2D32f center;
    CvSize2D32f size;
    float angle;
} CvBox2D;

/* The state of cvInitLineIterator; CV_NEXT_LINE_POINT steps it. */
typedef struct CvLineIterator {
    /* The address of the current pixel. The sign of err decides at each step whether the plus
       values are added to the minus ones, which follows the line with integer additions alone. */
    uchar* ptr;
    int err;
    int plus_delta;
    int minus_delta;
    int plus_step;
    int minus_step;
} CvLineIterator;

/* A range of sequence elements, end exclusive. */
typedef struct CvSlice {
    int start_index, end_index;
} CvSlice;

/* A large end standing for the sequence's actual end, not a real length; do not size a buffer from
   it. */
#define CV_WHOLE_SEQ_END_INDEX 0x3fffffff
#define CV_WHOLE_SEQ cvSlice(0, CV_WHOLE_SEQ_END_INDEX)

CV_INLINE CvSlice cvSlice(int start, int end)
{
    CvSlice slice;
    slice.start_index = start;
    slice.end_index = end;
    return slice;
}

/* Up to four channel values; a colour is blue, green, red (CV_RGB). */
typedef struct CvScalar {
    double val[4];
} CvScalar;

CV_INLINE CvScalar cvScalar(double val0, double val1, double val2, double val3)
{
    CvScalar scalar;
    scalar.val[0] = val0;
    scalar.val[1] = val1;
    scalar.val[2] = val2;
    scalar.val[3] = val3;
    return scalar;
}

/* Fills the first channel only; on a colour image the others become 0, where cvScalarAll sets all
   four. */
CV_INLINE CvScalar cvRealScalar(double val0)
{
    return cvScalar(val0, 0, 0, 0);
}

CV_INLINE CvScalar cvScalarAll(double val0123)
{
    return cvScalar(val0123, val0123, val0123, val0123);
}

/* ---- Memory storages and sequences ----------------------------------------------- */

typedef struct CvMemBlock {
    /* This header sits at the front of each block, with the usable bytes right behind it. */
    struct CvMemBlock* prev;
    struct CvMemBlock* next;
} CvMemBlock;

#define CV_STORAGE_MAGIC_VAL 0x42890000

/* Memory is handed out from top and not returned piece by piece; clearing or releasing the storage
   invalidates every sequence built in it. */
typedef struct CvMemStorage {
    int signature;
    CvMemBlock* bottom; /* the first block */
    CvMemBlock* top;    /* the block being filled */
    /* A child storage borrows blocks from its parent and gives them back when cleared or released,
       so the parent must live longer. */
    struct CvMemStorage* parent;
    int block_size;
    int free_space; /* bytes left in top */
} CvMemStorage;

#define CV_IS_STORAGE(storage) \
    ((storage) != NULL &&      \
     (((CvMemStorage*)(storage))->signature & CV_MAGIC_MASK) == CV_STORAGE_MAGIC_VAL)

/* These two values fix how far a storage is filled. Restoring a saved position gives up everything
   allocated since. */
typedef struct CvMemStoragePos {
    CvMemBlock* top;
    int free_space;
} CvMemStoragePos;

/* The blocks form a ring, so the prev of a sequence's first block is its last one. Elements are
   contiguous only within a block. */
typedef struct CvSeqBlock {
    struct CvSeqBlock* prev;
    struct CvSeqBlock* next;
    int start_index; /* index of the block's first element in the sequence */
    int count;       /* elements in the block */
    schar* data;
} CvSeqBlock;

/* The fields that begin every sequence, set and graph; programs declare
   their own sequence types with them. */
#define CV_TREE_NODE_FIELDS(node_type) \
    int flags;                         \
    int header_size;                   \
    struct node_type* h_prev;          \
    struct node_type* h_next;          \
    struct node_type* v_prev;          \
    struct node_type* v_next

/* Put this first in a derived type so that a pointer to it can be cast to CvSeq*. ptr is where the
   next element is appended and block_max the end of that block. The macro ends in a semicolon
   itself, whereas CV_TREE_NODE_FIELDS needs one from its user. */
#define CV_SEQUENCE_FIELDS()       \
    CV_TREE_NODE_FIELDS(CvSeq);    \
    int total;                     \
    int elem_size;                 \
    schar* block_max;              \
    schar* ptr;                    \
    int delta_elems;               \
    CvMemStorage* storage;         \
    CvSeqBlock* free_blocks;       \
    CvSeqBlock* first;

typedef struct CvSeq {
    CV_SEQUENCE_FIELDS()
} CvSeq;

#define CV_TYPE_NAME_SEQ "opencv-sequence"
#define CV_TYPE_NAME_SEQ_TREE "opencv-sequence-tree"

/* Begins each cell of a set; next_free is meaningful only while the cell is free and links it to
   the next free one. */
#define CV_SET_ELEM_FIELDS(elem_type) \
    int flags;                        \
    struct elem_type* next_free;

typedef struct CvSetElem {
    CV_SET_ELEM_FIELDS(CvSetElem)
} CvSetElem;

/* free_elems heads the list of cells to be reused. active_count is the number in use, while total
   also counts the freed cells. */
#define CV_SET_FIELDS()      \
    CV_SEQUENCE_FIELDS()     \
    CvSetElem* free_elems;   \
    int active_count;

typedef struct CvSet {
    CV_SET_FIELDS()
} CvSet;

/* The low 26 bits of an element's flags hold its index in the set, which allows up to 67108864
   elements. */
#define CV_SET_ELEM_IDX_MASK ((1 << 26) - 1)
/* This is the sign bit, which is why CV_IS_SET_ELEM only has to test for flags >= 0. Walks over a
   set need that test to skip freed cells. */
#define CV_SET_ELEM_FREE_FLAG (1 << (sizeof(int) * 8 - 1))
#define CV_IS_SET_ELEM(ptr) (((CvSetElem*)(ptr))->flags >= 0)

/* An edge lies in two lists at once: next[0] continues the list of vtx[0] and next[1] that of
   vtx[1]. A walk must pick the index matching its vertex. flags comes first, as in CvSetElem, so
   CV_IS_SET_ELEM works on edges and vertices alike. */
#define CV_GRAPH_EDGE_FIELDS()      \
    int flags;                      \
    float weight;                   \
    struct CvGraphEdge* next[2];    \
    struct CvGraphVtx* vtx[2];

#define CV_GRAPH_VERTEX_FIELDS() \
    int flags;                   \
    struct CvGraphEdge* first;

typedef struct CvGraphEdge {
    CV_GRAPH_EDGE_FIELDS()
} CvGraphEdge;

typedef struct CvGraphVtx {
    CV_GRAPH_VERTEX_FIELDS()
} CvGraphVtx;

typedef struct CvGraphVtx2D {
    CV_GRAPH_VERTEX_FIELDS()
    CvPoint2D32f* ptr;
} CvGraphVtx2D;

/* The graph is itself the set of its vertices; the edges live in a second set. */
#define CV_GRAPH_FIELDS() \
    CV_SET_FIELDS()       \
    CvSet* edges;

typedef struct CvGraph {
    CV_GRAPH_FIELDS()
} CvGraph;

#define CV_TYPE_NAME_GRAPH "opencv-graph"

/* Elements are one-byte direction codes, meaningful only when followed from origin. */
typedef struct CvChain {
    CV_SEQUENCE_FIELDS()
    CvPoint origin;
} CvChain;

#define CV_CONTOUR_FIELDS() \
    CV_SEQUENCE_FIELDS()    \
    CvRect rect;            \
    int color;              \
    int reserved[3];

typedef struct CvContour {
    CV_CONTOUR_FIELDS()
} CvContour;

typedef CvContour CvPoint2DSeq;

#define CV_SEQ_MAGIC_VAL 0x42990000
#define CV_IS_SEQ(seq) \
    ((seq) != NULL && (((CvSeq*)(seq))->flags & CV_MAGIC_MASK) == CV_SEQ_MAGIC_VAL)
#define CV_SET_MAGIC_VAL 0x42980000
#define CV_IS_SET(set) \
    ((set) != NULL && (((CvSeq*)(set))->flags & CV_MAGIC_MASK) == CV_SET_MAGIC_VAL)

/* A sequence's flags: element type (low 12 bits), kind (2 bits), then flags. */
#define CV_SEQ_ELTYPE_BITS 12
#define CV_SEQ_ELTYPE_MASK ((1 << CV_SEQ_ELTYPE_BITS) - 1)
#define CV_SEQ_ELTYPE_POINT CV_32SC2
#define CV_SEQ_ELTYPE_CODE CV_8UC1
#define CV_SEQ_ELTYPE_GENERIC 0
/* Eight 8-bit channels make an 8-byte element, the size of a pointer on a 64-bit system. */
#define CV_SEQ_ELTYPE_PTR CV_MAKE_TYPE(CV_8U, 8)
#define CV_SEQ_ELTYPE_PPOINT CV_SEQ_ELTYPE_PTR
#define CV_SEQ_ELTYPE_INDEX CV_32SC1
#define CV_SEQ_ELTYPE_GRAPH_EDGE 0
#define CV_SEQ_ELTYPE_GRAPH_VERTEX 0
#define CV_SEQ_ELTYPE_TRIAN_ATR 0
#define CV_SEQ_ELTYPE_CONNECTED_COMP 0
#define CV_SEQ_ELTYPE_POINT3D CV_32FC3

#define CV_SEQ_KIND_BITS 2
#define CV_SEQ_KIND_MASK (((1 << CV_SEQ_KIND_BITS) - 1) << CV_SEQ_ELTYPE_BITS)
#define CV_SEQ_KIND_GENERIC (0 << CV_SEQ_ELTYPE_BITS)
#define CV_SEQ_KIND_CURVE (1 << CV_SEQ_ELTYPE_BITS)
#define CV_SEQ_KIND_BIN_TREE (2 << CV_SEQ_ELTYPE_BITS)
/* Shares its value with CV_SEQ_KIND_CURVE, as CV_SEQ_KIND_SUBDIV2D does with CV_SEQ_KIND_BIN_TREE.
   The kind alone is therefore ambiguous, and the graph and subdivision tests check the set's magic
   number first. */
#define CV_SEQ_KIND_GRAPH (1 << CV_SEQ_ELTYPE_BITS)
#define CV_SEQ_KIND_SUBDIV2D (2 << CV_SEQ_ELTYPE_BITS)

#define CV_SEQ_FLAG_SHIFT (CV_SEQ_KIND_BITS + CV_SEQ_ELTYPE_BITS)
#define CV_SEQ_FLAG_CLOSED (1 << CV_SEQ_FLAG_SHIFT)
/* Simple and convex are zero and leave no trace in the flags, so CV_IS_SEQ_SIMPLE and
   CV_IS_SEQ_CONVEX are constants. */
#define CV_SEQ_FLAG_SIMPLE (0 << CV_SEQ_FLAG_SHIFT)
#define CV_SEQ_FLAG_CONVEX (0 << CV_SEQ_FLAG_SHIFT)
#define CV_SEQ_FLAG_HOLE (2 << CV_SEQ_FLAG_SHIFT)
/* The same bit as CV_SEQ_FLAG_CLOSED; which meaning applies depends on whether the object is a
   graph. */
#define CV_GRAPH_FLAG_ORIENTED (1 << CV_SEQ_FLAG_SHIFT)
#define CV_GRAPH CV_SEQ_KIND_GRAPH
#define CV_ORIENTED_GRAPH (CV_SEQ_KIND_GRAPH | CV_GRAPH_FLAG_ORIENTED)

#define CV_SEQ_POINT_SET (CV_SEQ_KIND_GENERIC | CV_SEQ_ELTYPE_POINT)
#define CV_SEQ_POINT3D_SET (CV_SEQ_KIND_GENERIC | CV_SEQ_ELTYPE_POINT3D)
#define CV_SEQ_POLYLINE (CV_SEQ_KIND_CURVE | CV_SEQ_ELTYPE_POINT)
/* Works out as 0x4000 closed, 0x1000 curve and 0x00C for CV_32SC2, together 0x500C. */
#define CV_SEQ_POLYGON (CV_SEQ_FLAG_CLOSED | CV_SEQ_POLYLINE)
#define CV_SEQ_CONTOUR CV_SEQ_POLYGON
#define CV_SEQ_SIMPLE_POLYGON (CV_SEQ_FLAG_SIMPLE | CV_SEQ_POLYGON)
#define CV_SEQ_CHAIN (CV_SEQ_KIND_CURVE | CV_SEQ_ELTYPE_CODE)
#define CV_SEQ_CHAIN_CONTOUR (CV_SEQ_FLAG_CLOSED | CV_SEQ_CHAIN)
#define CV_SEQ_POLYGON_TREE (CV_SEQ_KIND_BIN_TREE | CV_SEQ_ELTYPE_TRIAN_ATR)
#define CV_SEQ_CONNECTED_COMP (CV_SEQ_KIND_GENERIC | CV_SEQ_ELTYPE_CONNECTED_COMP)
#define CV_SEQ_INDEX (CV_SEQ_KIND_GENERIC | CV_SEQ_ELTYPE_INDEX)

#define CV_SEQ_ELTYPE(seq) ((seq)->flags & CV_SEQ_ELTYPE_MASK)
#define CV_SEQ_KIND(seq) ((seq)->flags & CV_SEQ_KIND_MASK)
#define CV_IS_SEQ_INDEX(seq) \
    ((CV_SEQ_ELTYPE(seq) == CV_SEQ_ELTYPE_INDEX) && (CV_SEQ_KIND(seq) == CV_SEQ_KIND_GENERIC))
#define CV_IS_SEQ_CURVE(seq) (CV_SEQ_KIND(seq) == CV_SEQ_KIND_CURVE)
#define CV_IS_SEQ_CLOSED(seq) (((seq)->flags & CV_SEQ_FLAG_CLOSED) != 0)
#define CV_IS_SEQ_CONVEX(seq) 0
#define CV_IS_SEQ_HOLE(seq) (((seq)->flags & CV_SEQ_FLAG_HOLE) != 0)
#define CV_IS_SEQ_SIMPLE(seq) 1
/* Tests the element type alone and accepts integer and float points, so code reading the points
   must still check which it has. */
#define CV_IS_SEQ_POINT_SET(seq) \
    ((CV_SEQ_ELTYPE(seq) == CV_32SC2 || CV_SEQ_ELTYPE(seq) == CV_32FC2))
#define CV_IS_SEQ_POINT_SUBSET(seq) \
    (CV_IS_SEQ_INDEX(seq) || CV_SEQ_ELTYPE(seq) == CV_SEQ_ELTYPE_PPOINT)
#define CV_IS_SEQ_POLYLINE(seq) \
    (CV_SEQ_KIND(seq) == CV_SEQ_KIND_CURVE && CV_IS_SEQ_POINT_SET(seq))
#define CV_IS_SEQ_POLYGON(seq) (CV_IS_SEQ_POLYLINE(seq) && CV_IS_SEQ_CLOSED(seq))
/* The chain element code is 0, the same as the generic one, so the element size of one byte is
   tested instead. */
#define CV_IS_SEQ_CHAIN(seq) (CV_SEQ_KIND(seq) == CV_SEQ_KIND_CURVE && (seq)->elem_size == 1)
#define CV_IS_SEQ_CONTOUR(seq) \
    (CV_IS_SEQ_CLOSED(seq) && (CV_IS_SEQ_POLYLINE(seq) || CV_IS_SEQ_CHAIN(seq)))
#define CV_IS_SEQ_CHAIN_CONTOUR(seq) (CV_IS_SEQ_CHAIN(seq) && CV_IS_SEQ_CLOSED(seq))
#define CV_IS_SEQ_POLYGON_TREE(seq) \
    (CV_SEQ_ELTYPE(seq) == CV_SEQ_ELTYPE_TRIAN_ATR && CV_SEQ_KIND(seq) == CV_SEQ_KIND_BIN_TREE)
#define CV_IS_GRAPH(seq) (CV_IS_SET(seq) && CV_SEQ_KIND((CvSet*)(seq)) == CV_SEQ_KIND_GRAPH)
#define CV_IS_GRAPH_ORIENTED(seq) (((seq)->flags & CV_GRAPH_FLAG_ORIENTED) != 0)
#define CV_IS_SUBDIV2D(seq) \
    (CV_IS_SET(seq) && CV_SEQ_KIND((CvSet*)(seq)) == CV_SEQ_KIND_SUBDIV2D)

/* Elements are stored through ptr until it reaches block_max. The sequence's own fields lag behind
   until the writer is flushed or ended, so do not read total before that. */
#define CV_SEQ_WRITER_FIELDS() \
    int header_size;           \
    CvSeq* seq;                \
    CvSeqBlock* block;         \
    schar* ptr;                \
    schar* block_min;          \
    schar* block_max;

typedef struct CvSeqWriter {
    CV_SEQ_WRITER_FIELDS()
} CvSeqWriter;

/* The first six fields match the writer's. block_min and block_max bound the current block, so a
   step past either moves the reader to the neighbouring block. */
#define CV_SEQ_READER_FIELDS() \
    int header_size;           \
    CvSeq* seq;                \
    CvSeqBlock* block;         \
    schar* ptr;                \
    schar* block_min;          \
    schar* block_max;          \
    int delta_index;           \
    schar* prev_elem;

typedef struct CvSeqReader {
    CV_SEQ_READER_FIELDS()
} CvSeqReader;

/* ---- Sets, graphs and trees walked by the core ------------------------------------ */

#define CV_MAX_ARR 10

/* The state of cvInitNArrayIterator / cvNextNArraySlice. */
typedef struct CvNArrayIterator {
    /* The number of arrays walked together, at most CV_MAX_ARR; ptr and hdr have one entry in use
       for each. */
    int count;
    int dims;
    CvSize size;
    uchar* ptr[CV_MAX_ARR];
    int stack[CV_MAX_DIM];
    CvMatND* hdr[CV_MAX_ARR];
} CvNArrayIterator;

/* Keeps a traversal's position between calls. mask selects the events at which the scan stops, and
   stack holds the path to return along. */
typedef struct CvGraphScanner {
    CvGraphVtx* vtx;
    CvGraphVtx* dst;
    CvGraphEdge* edge;
    CvGraph* graph;
    CvSeq* stack;
    int index;
    int mask;
} CvGraphScanner;

/* node can be any structure that begins with CV_TREE_NODE_FIELDS, hence the untyped pointer. */
typedef struct CvTreeNodeIterator {
    const void* node;
    int level;
    int max_level;
} CvTreeNodeIterator;

/* ---- Callbacks the core takes ------------------------------------------------------ */

typedef int (*CvCmpFunc)(const void* a, const void* b, void* userdata);
typedef int (*CvErrorCallback)(int status, const char* func_name, const char* err_msg,
                               const char* file_name, int line, void* userdata);
/* These five replace the library's own image allocation and are installed as a set, so that memory
   is freed by the partner of whatever allocated it. */
typedef IplImage* (*Cv_iplCreateImageHeader)(int, int, int, char*, char*, int, int, int, int,
                                             int, IplROI*, IplImage*, void*, IplTileInfo*);
typedef void (*Cv_iplAllocateImageData)(IplImage*, int, int);
typedef void (*Cv_iplDeallocate)(IplImage*, int);
typedef IplROI* (*Cv_iplCreateROI)(int, int, int, int, int);
typedef IplImage* (*Cv_iplCloneImage)(const IplImage*);

/* ---- Image-processing types ---------------------------------------------------------- */

typedef struct CvConnectedComp {
    double area;
    CvScalar value;
    CvRect rect;
    CvSeq* contour;
} CvConnectedComp;

/* The centroid is m10 / m00, m01 / m00: with m00 = 4 and m10 = 10, x is 2.5. m00 may be zero for
   an empty shape, so test it before dividing. The first-order central moments are zero by
   definition and have no field. */
typedef struct CvMoments {
    double m00, m10, m01, m20, m11, m02, m30, m21, m12, m03; /* spatial */
    double mu20, mu11, mu02, mu30, mu21, mu12, mu03;         /* central */
    double inv_sqrt_m00;
} CvMoments;

typedef struct CvHuMoments {
    double hu1, hu2, hu3, hu4, hu5, hu6, hu7;
} CvHuMoments;

typedef float (*CvDistanceFunction)(const float* a, const float* b, void* user_param);

/* The typedef is already a pointer to an incomplete structure, so variables are declared without a
   star. */
typedef struct _CvContourScanner* CvContourScanner;

/* The state of cvStartReadChainPoints / cvReadChainPoint. */
typedef struct CvChainPtReader {
    /* Beginning with the reader's fields lets the library treat this as a CvSeqReader while it
       goes through the codes. */
    CV_SEQ_READER_FIELDS()
    char code;
    CvPoint pt;
    /* The x and y step for each of the eight direction codes, added to pt as codes are read. */
    schar deltas[8][2];
} CvChainPtReader;

/* The three pointers refer to points stored in the contour, not copies, so the contour's storage
   must outlive the defects. */
typedef struct CvConvexityDefect {
    CvPoint* start;
    CvPoint* end;
    CvPoint* depth_point;
    float depth;
} CvConvexityDefect;

/* A font for cvPutText, filled by cvInitFont. */
typedef struct CvFont {
    const char* nameFont;
    CvScalar color;
    int font_face; /* CV_FONT_HERSHEY_* */
    const int* ascii;
    const int* greek;
    const int* cyrillic;
    float hscale, vscale;
    float shear;
    int thickness;
    float dx;
    int line_type;
} CvFont;

/* Incomplete types: C callers can hold and pass pointers to them but cannot create one or look
   inside. */
struct CvFeatureTree;
struct CvLSH;
struct CvLSHOperations;

#endif /* VISLIB_OPENCV_TYPES_H */
