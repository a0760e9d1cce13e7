/*
 * OpenCV's core and image-processing C interface for callers compiled as C:
 * the types (opencv_types.h), the exported functions (opencv_functions.h),
 * and here the constants the functions take, the short-hand macros and the
 * inline helpers built on the functions. vislib.h includes it when compiled
 * as C; C++ callers get OpenCV's own C headers, which need C++11.
 */
#ifndef VISLIB_OPENCV_C_H
#define VISLIB_OPENCV_C_H

#include "opencv_types.h"
#include "opencv_functions.h"

/* ==== The core ==================================================================== */

#define cvFree(ptr) (cvFree_(*(ptr)), *(ptr) = 0)
/* Stands for "work the row step out from the width and element size" where a function takes a
   step; it is the largest int, so it cannot be mistaken for a real row length. */
#define CV_AUTOSTEP 0x7fffffff
#define cvGetSubArr cvGetSubRect

/* Gives up this header's share of the element data. Matrices and n-dimensional matrices are
   handled; an IplImage passes through untouched. The count is a plain int changed without a lock,
   so headers sharing data must not be counted up or down from two threads at once. */
CV_INLINE void cvDecRefData(CvArr* arr)
{
    if (CV_IS_MAT(arr)) {
        CvMat* mat = (CvMat*)arr;
        mat->data.ptr = NULL;
        /* The counter sits at the start of the block that also holds the elements, so freeing the
           counter's address frees both. With two headers the first call takes 2 to 1 and frees
           nothing, the second takes 1 to 0 and frees. A null counter means the caller owns the
           elements, and they are left alone. */
        if (mat->refcount != NULL && --*mat->refcount == 0)
            cvFree(&mat->refcount);
        /* Needed when other headers still hold the block: this header must forget their counter,
           or a second call on it would count them down again. */
        mat->refcount = NULL;
    } else if (CV_IS_MATND(arr)) {
        /* The same steps through the other header type, whose fields lie at different offsets, so
           the two branches cannot share a pointer. */
        CvMatND* mat = (CvMatND*)arr;
        mat->data.ptr = NULL;
        if (mat->refcount != NULL && --*mat->refcount == 0)
            cvFree(&mat->refcount);
        mat->refcount = NULL;
    }
}

/* Takes one more share of the data, to be given back with cvDecRefData. The result is the new
   count; 0 means nothing was counted, because the array is no matrix or its elements belong to the
   caller. */
CV_INLINE int cvIncRefData(CvArr* arr)
{
    int refcount = 0;
    if (CV_IS_MAT(arr)) {
        CvMat* mat = (CvMat*)arr;
        if (mat->refcount != NULL)
            refcount = ++*mat->refcount;
    } else if (CV_IS_MATND(arr)) {
        CvMatND* mat = (CvMatND*)arr;
        if (mat->refcount != NULL)
            refcount = ++*mat->refcount;
    }
    return refcount;
}

/* Row ranges leave out their end, so row 3 is asked for as 3 to 4, with a row stride of 1. submat
   becomes a header onto arr's own elements: nothing is copied, writes go through to arr, and arr's
   data must outlive it. */
CV_INLINE CvMat* cvGetRow(const CvArr* arr, CvMat* submat, int row)
{
    return cvGetRows(arr, submat, row, row + 1, 1);
}

/* As cvGetRow, for columns. The header keeps the parent's row step, so the column's elements are
   not adjacent in memory when arr is wider than one column. */
CV_INLINE CvMat* cvGetCol(const CvArr* arr, CvMat* submat, int col)
{
    return cvGetCols(arr, submat, col, col + 1);
}

/* The cast works because cvReleaseMat accepts both header kinds, telling them apart by the type
   field they start with. *mat is cleared, as for a CvMat. */
CV_INLINE void cvReleaseMatND(CvMatND** mat)
{
    cvReleaseMat((CvMat**)mat);
}

/* The next node of a sparse matrix after cvInitSparseMatIterator; null at the end. */
CV_INLINE CvSparseNode* cvGetNextSparseNode(CvSparseMatIterator* mat_iterator)
{
    /* The iterator must stand on a node. For a matrix without elements cvInitSparseMatIterator
       returns null, and this function must then not be called, since it reads the current node
       first. */
    int idx;
    if (mat_iterator->node->next)
        return mat_iterator->node = mat_iterator->node->next;
    /* The current chain is used up, so the search begins at the following bucket: with curidx 4 it
       looks at 5, 6 and so on, skipping empty buckets. */
    for (idx = ++mat_iterator->curidx; idx < mat_iterator->mat->hashsize; idx++) {
        CvSparseNode* node = (CvSparseNode*)mat_iterator->mat->hashtable[idx];
        if (node) {
            /* Remembers the bucket this chain hangs from, so that the next search goes on after it
               and does not visit the skipped buckets again. */
            mat_iterator->curidx = idx;
            return mat_iterator->node = node;
        }
    }
    return NULL;
}

/* Flags of cvInitNArrayIterator. */
#define CV_NO_DEPTH_CHECK 1
/* These are bits and may be or-ed: 1 | 4 lets both depths and sizes differ among the arrays. */
#define CV_NO_CN_CHECK    2
#define CV_NO_SIZE_CHECK  4

/* The header's size is taken from the pointer's type and tells the core which kind of header to
   fill, so pass a CvMat*, CvMatND* or IplImage*, not a void*. */
#define cvReshapeND(arr, header, new_cn, new_dims, new_sizes) \
    cvReshapeMatND((arr), sizeof(*(header)), (header), (new_cn), (new_dims), (new_sizes))

#define cvZero cvSetZero
#define cvCvtScale cvConvertScale
#define cvScale cvConvertScale
/* Scale 1 and shift 0 leave the values as they are, so just the depth changes; values outside the
   destination's range are clamped to it. */
#define cvConvert(src, dst) cvConvertScale((src), (dst), 1, 0)
#define cvCvtScaleAbs cvConvertScaleAbs

/* Subtracts by adding the negated scalar, the four components alike. The sum is clamped to the
   destination's depth: 10 minus 30 in an 8-bit image is 10 + (-30), stored as 0. A null mask
   handles the whole array. */
CV_INLINE void cvSubS(const CvArr* src, CvScalar value, CvArr* dst, const CvArr* mask)
{
    cvAddS(src, cvScalar(-value.val[0], -value.val[1], -value.val[2], -value.val[3]), dst, mask);
}

/* C = A * real_scalar + B. cvRealScalar puts the factor in the first component and zeros in the
   others. */
#define cvAXPY(A, real_scalar, B, C) cvScaleAdd(A, cvRealScalar(real_scalar), B, C)

/* Comparisons of cvCmp and cvCmpS. */
#define CV_CMP_EQ 0
/* The comparisons are codes, not bits to combine: CV_CMP_EQ | CV_CMP_GT is 1, which is plain
   "greater", not CV_CMP_GE. */
#define CV_CMP_GT 1
#define CV_CMP_GE 2
#define CV_CMP_LT 3
#define CV_CMP_LE 4
#define CV_CMP_NE 5

/* The absolute difference from zero is the absolute value, so no function of its own is needed. */
#define cvAbs(src, dst) cvAbsDiffS((src), (dst), cvScalarAll(0))

/* Flags of cvCheckArr. */
#define CV_CHECK_RANGE 1
/* With this bit a failed check is reported by the return value; without it an error is raised. */
#define CV_CHECK_QUIET 2
#define cvCheckArray cvCheckArr

/* Distributions of cvRandArr. */
#define CV_RAND_UNI    0
/* The meaning of cvRandArr's two parameters depends on this choice: lower bound (included) and
   upper bound (excluded) for the uniform distribution, mean and standard deviation for the normal
   one. */
#define CV_RAND_NORMAL 1

/* Flags of cvSort. */
#define CV_SORT_EVERY_ROW    0
#define CV_SORT_EVERY_COLUMN 1
#define CV_SORT_ASCENDING    0
/* Or-ed with the direction: descending columns are 16 | 1 = 17. The two zero-valued names state
   the defaults. */
#define CV_SORT_DESCENDING  16

/* Matrix products. */
#define cvMatMulAdd(src1, src2, src3, dst) cvGEMM((src1), (src2), 1., (src3), 1., (dst), 0)
/* Leaves out the added matrix: the null src3 makes cvGEMM compute the product alone, whatever its
   factor of 1. */
#define cvMatMul(src1, src2, dst) cvMatMulAdd((src1), (src2), NULL, (dst))
/* Bits that transpose an operand of cvGEMM first; A_T | B_T = 3 multiplies the two transposes. */
#define CV_GEMM_A_T 1
#define CV_GEMM_B_T 2
#define CV_GEMM_C_T 4
#define cvMatMulAddEx cvGEMM
#define cvMatMulAddS cvTransform
#define cvT cvTranspose
#define cvMirror cvFlip

/* Flags of cvSVD, and methods of cvInvert and cvSolve. */
#define CV_SVD_MODIFY_A 1
#define CV_SVD_U_T      2
#define CV_SVD_V_T      4
/* From here on the values are methods for cvInvert and cvSolve, not flags for cvSVD. The two
   groups overlap in number (CV_SVD and CV_SVD_MODIFY_A are both 1), so a name from the wrong group
   compiles and means something else. */
#define CV_LU       0
#define CV_SVD      1
#define CV_SVD_SYM  2
#define CV_CHOLESKY 3
#define CV_QR       4
/* Or-ed with a method of cvSolve to solve the normal equations in place of the system itself. */
#define CV_NORMAL  16
#define cvInv cvInvert

/* Flags of cvCalcCovarMatrix and cvCalcPCA. */
#define CV_COVAR_SCRAMBLED 0
#define CV_COVAR_NORMAL    1
/* Makes the average an input which the caller has filled; without it the function computes the
   average and writes it there. */
#define CV_COVAR_USE_AVG   2
#define CV_COVAR_SCALE     4
#define CV_COVAR_ROWS      8
#define CV_COVAR_COLS     16
#define CV_PCA_DATA_AS_ROW 0
#define CV_PCA_DATA_AS_COL 1
#define CV_PCA_USE_AVG     2
#define cvMahalonobis cvMahalanobis

/* Norms of cvNorm and cvNormalize. */
#define CV_C         1
#define CV_L1        2
#define CV_L2        4
/* Keeps the three low bits, which hold the kind of norm, and drops the modifiers: CV_DIFF_L1 is 16
   | 2 = 18, and 18 & 7 is 2, CV_L1 again. */
#define CV_NORM_MASK 7
#define CV_RELATIVE  8
#define CV_DIFF     16
#define CV_MINMAX   32
#define CV_DIFF_C      (CV_DIFF | CV_C)
#define CV_DIFF_L1     (CV_DIFF | CV_L1)
#define CV_DIFF_L2     (CV_DIFF | CV_L2)
#define CV_RELATIVE_C  (CV_RELATIVE | CV_C)
#define CV_RELATIVE_L1 (CV_RELATIVE | CV_L1)
#define CV_RELATIVE_L2 (CV_RELATIVE | CV_L2)

/* Operations of cvReduce. */
#define CV_REDUCE_SUM 0
#define CV_REDUCE_AVG 1
#define CV_REDUCE_MAX 2
#define CV_REDUCE_MIN 3

/* Flags of cvDFT and cvDCT. */
#define CV_DXT_FORWARD   0
#define CV_DXT_INVERSE   1
#define CV_DXT_SCALE     2
/* 1 + 2 = 3. Neither direction scales by itself, so a forward and then an unscaled inverse
   transform returns the input multiplied by the number of elements; using this for the inverse
   restores it. */
#define CV_DXT_INV_SCALE (CV_DXT_INVERSE + CV_DXT_SCALE)
#define CV_DXT_INVERSE_SCALE CV_DXT_INV_SCALE
#define CV_DXT_ROWS      4
/* A flag for cvMulSpectrums, which conjugates the second spectrum before multiplying, as
   correlation needs. */
#define CV_DXT_MUL_CONJ  8
#define cvFFT cvDFT

/* Ends of a sequence for cvSeqPushMulti and cvSeqPopMulti. */
#define CV_FRONT 1
#define CV_BACK  0

/* Copies the whole sequence: the last argument asks for copied elements, where 0 would give a
   header sharing the source's blocks. A null storage places the copy in the source's own storage. */
CV_INLINE CvSeq* cvCloneSeq(const CvSeq* seq, CvMemStorage* storage)
{
    return cvSeqSlice(seq, CV_WHOLE_SEQ, storage, 1);
}

/* Sequence element access and writers/readers without a call per element. */
#define CV_SEQ_ELEM(seq, elem_type, index)                                                  \
    (assert(sizeof((seq)->first[0]) == sizeof(CvSeqBlock) &&                                \
            (seq)->elem_size == sizeof(elem_type)),                                         \
     (elem_type*)((seq)->first && (unsigned)index < (unsigned)((seq)->first->count)         \
                      ? (seq)->first->data + (index) * sizeof(elem_type)                    \
                      : cvGetSeqElem((CvSeq*)(seq), (index))))
/* CV_SEQ_ELEM with type and sequence exchanged. An index inside the first block is answered
   without a call. The unsigned comparison sends negative indices to cvGetSeqElem, which counts
   them from the end. The index is evaluated more than once, so it must have no side effects such
   as i++. */
#define CV_GET_SEQ_ELEM(elem_type, seq, index) CV_SEQ_ELEM((seq), elem_type, (index))

/* For elements whose size is known only at run time: copies seq->elem_size bytes from elem_ptr and
   asks for a new block when the current one is full. The writer must have been started, and the
   sequence header shows the new elements only once the writer is flushed or ended. */
#define CV_WRITE_SEQ_ELEM_VAR(elem_ptr, writer)                   \
    {                                                             \
        if ((writer).ptr >= (writer).block_max)                   \
            cvCreateSeqBlock(&writer);                            \
        memcpy((writer).ptr, elem_ptr, (writer).seq->elem_size);  \
        (writer).ptr += (writer).seq->elem_size;                  \
    }

/* elem must be a variable, since its address is taken, and of exactly the sequence's element size.
   That size is checked by assert alone, so a build with NDEBUG copies sizeof(elem) bytes whatever
   the sequence holds. */
#define CV_WRITE_SEQ_ELEM(elem, writer)                                 \
    {                                                                   \
        assert((writer).seq->elem_size == sizeof(elem));                \
        if ((writer).ptr >= (writer).block_max)                         \
            cvCreateSeqBlock(&writer);                                  \
        assert((writer).ptr <= (writer).block_max - sizeof(elem));      \
        memcpy((writer).ptr, &(elem), sizeof(elem));                    \
        (writer).ptr += sizeof(elem);                                   \
    }

/* Steps forward, changing block on reaching block_max, which is one past the block's last element.
   The blocks form a ring, so stepping on from the last element arrives at the first: the caller
   must count elements, as no end is signalled. */
#define CV_NEXT_SEQ_ELEM(elem_size, reader)                       \
    {                                                             \
        if (((reader).ptr += (elem_size)) >= (reader).block_max)  \
            cvChangeSeqBlock(&(reader), 1);                       \
    }

/* The comparison is strict because block_min is itself an element. With 8-byte elements, a step
   from block_min + 8 lands on block_min and stays; the next step falls below it and moves to the
   previous block. */
#define CV_PREV_SEQ_ELEM(elem_size, reader)                       \
    {                                                             \
        if (((reader).ptr -= (elem_size)) < (reader).block_min)   \
            cvChangeSeqBlock(&(reader), -1);                      \
    }

/* Copies the element first and then advances, so the reader afterwards stands on the element to be
   read next. A loop should run seq->total times. */
#define CV_READ_SEQ_ELEM(elem, reader)                        \
    {                                                         \
        assert((reader).seq->elem_size == sizeof(elem));      \
        memcpy(&(elem), (reader).ptr, sizeof((elem)));        \
        CV_NEXT_SEQ_ELEM(sizeof(elem), reader)                \
    }

#define CV_REV_READ_SEQ_ELEM(elem, reader)                    \
    {                                                         \
        assert((reader).seq->elem_size == sizeof(elem));      \
        memcpy(&(elem), (reader).ptr, sizeof((elem)));        \
        CV_PREV_SEQ_ELEM(sizeof(elem), reader)                \
    }

/* Hands out the current point, then reads one direction code (0 to 7) and moves the reader's point
   by that code's offset. At (5, 5) with an offset of (1, -1), the caller gets (5, 5) and the
   reader goes to (6, 4). A null ptr, as for a chain without codes, leaves the point where it is. */
#define CV_READ_CHAIN_POINT(_pt, reader)                              \
    {                                                                 \
        (_pt) = (reader).pt;                                          \
        if ((reader).ptr) {                                           \
            CV_READ_SEQ_ELEM((reader).code, (reader));                \
            assert(((reader).code & ~7) == 0);                        \
            (reader).pt.x += (reader).deltas[(int)(reader).code][0];  \
            (reader).pt.y += (reader).deltas[(int)(reader).code][1];  \
        }                                                             \
    }

/* Reads the raw bytes as integer points, so the sequence must hold CvPoint, not CvPoint2D32f. */
#define CV_CURRENT_POINT(reader) (*((CvPoint*)((reader).ptr)))
#define CV_PREV_POINT(reader) (*((CvPoint*)((reader).prev_elem)))

/* Gives the edge from the previous point to the current one. cvStartReadSeq sets prev_elem to the
   last element, so the first edge closes the polygon: four points give 3-0, 0-1, 1-2, 2-3, and
   seq->total reads cover the outline once. */
#define CV_READ_EDGE(pt1, pt2, reader)                                          \
    {                                                                           \
        assert(sizeof(pt1) == sizeof(CvPoint) && sizeof(pt2) == sizeof(CvPoint) && \
               reader.seq->elem_size == sizeof(CvPoint));                       \
        (pt1) = CV_PREV_POINT(reader);                                          \
        (pt2) = CV_CURRENT_POINT(reader);                                       \
        (reader).prev_elem = (reader).ptr;                                      \
        CV_NEXT_SEQ_ELEM(sizeof(CvPoint), (reader));                            \
    }

/* An edge lies in two linked lists, one for each end. The comparison gives 0 or 1 and picks the
   list of the given vertex: for vtx[1] it follows next[1]. The vertex must be an end of the edge. */
#define CV_NEXT_GRAPH_EDGE(edge, vertex)                                      \
    (assert((edge)->vtx[0] == (vertex) || (edge)->vtx[1] == (vertex)),        \
     (edge)->next[(edge)->vtx[1] == (vertex)])

/* Sets: a new element taken from the free list when there is one. */
CV_INLINE CvSetElem* cvSetNew(CvSet* set_header)
{
    CvSetElem* elem = set_header->free_elems;
    if (elem) {
        /* Only the list head and flags change. The rest of a reused element keeps its old bytes,
           so the caller must fill its own fields. */
        set_header->free_elems = elem->next_free;
        /* A freed slot keeps its index in the low bits; the mask saves that index and clears the
           free mark together with leftover flags. */
        elem->flags = elem->flags & CV_SET_ELEM_IDX_MASK;
        /* Counted here for a reused slot only; in the other branch cvSetAdd does its own counting. */
        set_header->active_count++;
    } else {
        cvSetAdd(set_header, NULL, &elem);
    }
    return elem;
}

/* Frees a slot without a search, by putting it at the head of the free list; the next cvSetNew
   returns this same slot. elem must point to an occupied element of this very set. No memory is
   given back, and other elements keep their indices and addresses. */
CV_INLINE void cvSetRemoveByPtr(CvSet* set_header, void* elem)
{
    CvSetElem* set_elem = (CvSetElem*)elem;
    /* The free mark is the sign bit, so non-negative flags mean occupied. Removing an element
       twice would link it to itself and lower the count twice. */
    assert(set_elem->flags >= 0);
    set_elem->next_free = set_header->free_elems;
    /* The index must survive in the low bits, because cvSetNew reads it back from there when the
       slot is reused. */
    set_elem->flags = (set_elem->flags & CV_SET_ELEM_IDX_MASK) | CV_SET_ELEM_FREE_FLAG;
    set_header->free_elems = set_elem;
    set_header->active_count--;
}

/* The element at idx, null when that slot is free. */
CV_INLINE CvSetElem* cvGetSetElem(const CvSet* set_header, int idx)
{
    /* Null for an index past the end; a negative index counts back from the last slot. */
    CvSetElem* elem = (CvSetElem*)(void*)cvGetSeqElem((CvSeq*)set_header, idx);
    return elem && CV_IS_SET_ELEM(elem) ? elem : 0;
}

/* Graphs. */
#define cvGraphFindEdge cvFindGraphEdge
#define cvGraphFindEdgeByPtr cvFindGraphEdgeByPtr
/* The cast relies on a graph header beginning with the fields of a set, the set of its vertices.
   Null when the vertex at that index was removed. */
#define cvGetGraphVtx(graph, idx) (CvGraphVtx*)cvGetSetElem((CvSet*)(graph), (idx))
#define cvGraphVtxIdx(graph, vtx) ((vtx)->flags & CV_SET_ELEM_IDX_MASK)
#define cvGraphEdgeIdx(graph, edge) ((edge)->flags & CV_SET_ELEM_IDX_MASK)
/* Counts occupied slots, which is not a bound for indices: after removing vertex 1 of 0, 1, 2 the
   count is 2 while vertex 2 still exists. Loop up to the sequence's total and skip nulls. */
#define cvGraphGetVtxCount(graph) ((graph)->active_count)
#define cvGraphGetEdgeCount(graph) ((graph)->edges->active_count)

/* Events of cvNextGraphItem. */
#define CV_GRAPH_VERTEX         1
#define CV_GRAPH_TREE_EDGE      2
#define CV_GRAPH_BACK_EDGE      4
#define CV_GRAPH_FORWARD_EDGE   8
#define CV_GRAPH_CROSS_EDGE    16
/* The sum of the four edge kinds, 2 + 4 + 8 + 16. */
#define CV_GRAPH_ANY_EDGE      30
#define CV_GRAPH_NEW_TREE      32
#define CV_GRAPH_BACKTRACKING  64
/* Returned by cvNextGraphItem when the walk is finished. CV_GRAPH_ALL_ITEMS has the same value but
   is a mask, with its bits all set, for asking for the full range of events. */
#define CV_GRAPH_OVER          -1
#define CV_GRAPH_ALL_ITEMS     -1
/* This mark and the two below use bits 30, 29 and 28 of an element's flags: above the index bits
   and below the sign bit, so a marked element still counts as occupied. */
#define CV_GRAPH_ITEM_VISITED_FLAG (1 << 30)
#define CV_IS_GRAPH_VERTEX_VISITED(vtx) (((CvGraphVtx*)(vtx))->flags & CV_GRAPH_ITEM_VISITED_FLAG)
#define CV_IS_GRAPH_EDGE_VISITED(edge) \
    (((CvGraphEdge*)(edge))->flags & CV_GRAPH_ITEM_VISITED_FLAG)
#define CV_GRAPH_SEARCH_TREE_NODE_FLAG (1 << 29)
#define CV_GRAPH_FORWARD_EDGE_FLAG (1 << 28)

/* Flag of cvKMeans2. */
#define CV_KMEANS_USE_INITIAL_LABELS 1

/* Expands to names from the IPL library, so a caller who uses it must have that library's header;
   other callers need nothing. The five functions are set together so that images are made and
   freed by the same allocator. */
#define CV_TURN_ON_IPL_COMPATIBILITY()                                    \
    cvSetIPLAllocators(iplCreateImageHeader, iplAllocateImage, iplDeallocate, \
                       iplCreateROI, iplCloneImage)

/* Error modes of cvSetErrMode, and the error-handling macros of C code. */
#define CV_ErrModeLeaf   0
#define CV_ErrModeParent 1
#define CV_ErrModeSilent 2

/* A macro, so that __FILE__ and __LINE__ name the caller's place. */
#define OPENCV_ERROR(status, func, context) cvError((status), (func), (context), __FILE__, __LINE__)
#define OPENCV_ASSERT(expr, func, context)                      \
    {                                                           \
        if (!(expr)) {                                          \
            OPENCV_ERROR(CV_StsInternal, (func), (context));    \
        }                                                       \
    }
/* Runs the statement without looking at the error status afterwards, unlike CV_CALL. */
#define OPENCV_CALL(Func) \
    {                     \
        Func;             \
    }

#ifdef CV_NO_FUNC_NAMES
/* The declaration disappears and cvFuncName becomes a literal, so CV_ERROR compiles the same
   either way. */
#define CV_FUNCNAME(Name)
#define cvFuncName ""
#else
/* Belongs among a function's declarations: CV_ERROR, and through it CV_CHECK, CV_CALL and
   CV_ASSERT, refer to cvFuncName. */
#define CV_FUNCNAME(Name) static char cvFuncName[] = Name
#endif

/* Raises the error, then jumps to the label exit for the case that cvError returns. The function
   must therefore also contain __CV_END__, which supplies the label. */
#define CV_ERROR(Code, Msg)                                      \
    {                                                            \
        cvError((Code), cvFuncName, Msg, __FILE__, __LINE__);    \
        __CV_EXIT__;                                             \
    }
#define CV_CHECK()                                                   \
    {                                                                \
        if (cvGetErrStatus() < 0)                                    \
            CV_ERROR(CV_StsBackTrace, "Inner function failed.");     \
    }
#define CV_CALL(Func) \
    {                 \
        Func;         \
        CV_CHECK();   \
    }
#define CV_ASSERT(Condition)                                                  \
    {                                                                         \
        if (!(Condition))                                                     \
            CV_ERROR(CV_StsInternal, "Assertion: " #Condition " failed");     \
    }
#define __CV_BEGIN__ {
/* Closes the block __CV_BEGIN__ opened. The goto keeps the label in use in functions without an
   error check, and the empty statement is there because a label must precede one. Code after it
   runs on both the normal and the jumped path, which makes it the place for releases. Use the pair
   once per function, since a label may be defined once. */
#define __CV_END__ \
    goto exit;     \
    exit:;         \
    }
#define __CV_EXIT__ goto exit

/* ==== Image processing ================================================================ */

/* Methods of cvSmooth. */
enum SmoothMethod_c {
    /* Sums the window without dividing, so the destination needs a deeper type: a 3 x 3 window of
       255 gives 2295. CV_BLUR divides by 9 and gives 255. */
    CV_BLUR_NO_SCALE = 0,
    CV_BLUR = 1,
    CV_GAUSSIAN = 2,
    CV_MEDIAN = 3,
    CV_BILATERAL = 4
};

/* Filters of cvPyrDown, cvPyrUp, and the Scharr aperture of cvSobel. */
enum { CV_GAUSSIAN_5x5 = 7 };
/* CV_SCHARR is passed in place of an aperture size and selects the 3 x 3 Scharr kernel. */
enum { CV_SCHARR = -1, CV_MAX_SOBEL_KSIZE = 7 };

/* Conversions of cvCvtColor. */
enum {
    CV_BGR2BGRA = 0,
    /* Exchanging red and blue on both sides is the same operation, so such pairs share one code
       throughout this list. */
    CV_RGB2RGBA = CV_BGR2BGRA,
    CV_BGRA2BGR = 1,
    CV_RGBA2RGB = CV_BGRA2BGR,
    CV_BGR2RGBA = 2,
    CV_RGB2BGRA = CV_BGR2RGBA,
    CV_RGBA2BGR = 3,
    CV_BGRA2RGB = CV_RGBA2BGR,
    CV_BGR2RGB = 4,
    CV_RGB2BGR = CV_BGR2RGB,
    CV_BGRA2RGBA = 5,
    CV_RGBA2BGRA = CV_BGRA2RGBA,
    /* Grey needs separate codes for the two orders because the channels weigh differently (red
       0.299, green 0.587, blue 0.114): a pure blue BGR pixel of 255 gives 29, but 76 when read as
       RGB. */
    CV_BGR2GRAY = 6,
    CV_RGB2GRAY = 7,
    CV_GRAY2BGR = 8,
    CV_GRAY2RGB = CV_GRAY2BGR,
    CV_GRAY2BGRA = 9,
    CV_GRAY2RGBA = CV_GRAY2BGRA,
    CV_BGRA2GRAY = 10,
    CV_RGBA2GRAY = 11,
    CV_BGR2BGR565 = 12,
    CV_RGB2BGR565 = 13,
    CV_BGR5652BGR = 14,
    CV_BGR5652RGB = 15,
    CV_BGRA2BGR565 = 16,
    CV_RGBA2BGR565 = 17,
    CV_BGR5652BGRA = 18,
    CV_BGR5652RGBA = 19,
    CV_GRAY2BGR565 = 20,
    CV_BGR5652GRAY = 21,
    CV_BGR2BGR555 = 22,
    CV_RGB2BGR555 = 23,
    CV_BGR5552BGR = 24,
    CV_BGR5552RGB = 25,
    CV_BGRA2BGR555 = 26,
    CV_RGBA2BGR555 = 27,
    CV_BGR5552BGRA = 28,
    CV_BGR5552RGBA = 29,
    CV_GRAY2BGR555 = 30,
    CV_BGR5552GRAY = 31,
    CV_BGR2XYZ = 32,
    CV_RGB2XYZ = 33,
    CV_XYZ2BGR = 34,
    CV_XYZ2RGB = 35,
    CV_BGR2YCrCb = 36,
    CV_RGB2YCrCb = 37,
    CV_YCrCb2BGR = 38,
    CV_YCrCb2RGB = 39,
    CV_BGR2HSV = 40,
    CV_RGB2HSV = 41,
    CV_BGR2Lab = 44,
    CV_RGB2Lab = 45,
    CV_BayerBG2BGR = 46,
    CV_BayerGB2BGR = 47,
    CV_BayerRG2BGR = 48,
    CV_BayerGR2BGR = 49,
    /* Asking for RGB output equals decoding the pattern with red and blue exchanged as BGR, so
       these names map onto the four codes above. */
    CV_BayerBG2RGB = CV_BayerRG2BGR,
    CV_BayerGB2RGB = CV_BayerGR2BGR,
    CV_BayerRG2RGB = CV_BayerBG2BGR,
    CV_BayerGR2RGB = CV_BayerGB2BGR,
    CV_BGR2Luv = 50,
    CV_RGB2Luv = 51,
    CV_BGR2HLS = 52,
    CV_RGB2HLS = 53,
    CV_HSV2BGR = 54,
    CV_HSV2RGB = 55,
    CV_Lab2BGR = 56,
    CV_Lab2RGB = 57,
    CV_Luv2BGR = 58,
    CV_Luv2RGB = 59,
    CV_HLS2BGR = 60,
    CV_HLS2RGB = 61,
    CV_BayerBG2BGR_VNG = 62,
    CV_BayerGB2BGR_VNG = 63,
    CV_BayerRG2BGR_VNG = 64,
    CV_BayerGR2BGR_VNG = 65,
    CV_BayerBG2RGB_VNG = CV_BayerRG2BGR_VNG,
    CV_BayerGB2RGB_VNG = CV_BayerGR2BGR_VNG,
    CV_BayerRG2RGB_VNG = CV_BayerBG2BGR_VNG,
    CV_BayerGR2RGB_VNG = CV_BayerGB2BGR_VNG,
    /* The FULL forms spread an 8-bit hue over 256 steps, the plain ones over 180: a hue of 180
       degrees is stored as 128 here and as 90 there. Convert back with the matching form. */
    CV_BGR2HSV_FULL = 66,
    CV_RGB2HSV_FULL = 67,
    CV_BGR2HLS_FULL = 68,
    CV_RGB2HLS_FULL = 69,
    CV_HSV2BGR_FULL = 70,
    CV_HSV2RGB_FULL = 71,
    CV_HLS2BGR_FULL = 72,
    CV_HLS2RGB_FULL = 73,
    CV_LBGR2Lab = 74,
    CV_LRGB2Lab = 75,
    CV_LBGR2Luv = 76,
    CV_LRGB2Luv = 77,
    CV_Lab2LBGR = 78,
    CV_Lab2LRGB = 79,
    CV_Luv2LBGR = 80,
    CV_Luv2LRGB = 81,
    CV_BGR2YUV = 82,
    CV_RGB2YUV = 83,
    CV_YUV2BGR = 84,
    CV_YUV2RGB = 85,
    CV_BayerBG2GRAY = 86,
    CV_BayerGB2GRAY = 87,
    CV_BayerRG2GRAY = 88,
    CV_BayerGR2GRAY = 89,
    /* The 4:2:0 sources are single-channel images half as high again as the picture: 640 x 480
       pixels come as 640 x 720. NV12 interleaves the chroma as U, V and NV21 as V, U. */
    CV_YUV2RGB_NV12 = 90,
    CV_YUV2BGR_NV12 = 91,
    CV_YUV2RGB_NV21 = 92,
    CV_YUV2BGR_NV21 = 93,
    CV_YUV420sp2RGB = CV_YUV2RGB_NV21,
    CV_YUV420sp2BGR = CV_YUV2BGR_NV21,
    CV_YUV2RGBA_NV12 = 94,
    CV_YUV2BGRA_NV12 = 95,
    CV_YUV2RGBA_NV21 = 96,
    CV_YUV2BGRA_NV21 = 97,
    CV_YUV420sp2RGBA = CV_YUV2RGBA_NV21,
    CV_YUV420sp2BGRA = CV_YUV2BGRA_NV21,
    CV_YUV2RGB_YV12 = 98,
    CV_YUV2BGR_YV12 = 99,
    CV_YUV2RGB_IYUV = 100,
    CV_YUV2BGR_IYUV = 101,
    CV_YUV2RGB_I420 = CV_YUV2RGB_IYUV,
    CV_YUV2BGR_I420 = CV_YUV2BGR_IYUV,
    CV_YUV420p2RGB = CV_YUV2RGB_YV12,
    CV_YUV420p2BGR = CV_YUV2BGR_YV12,
    CV_YUV2RGBA_YV12 = 102,
    CV_YUV2BGRA_YV12 = 103,
    CV_YUV2RGBA_IYUV = 104,
    CV_YUV2BGRA_IYUV = 105,
    CV_YUV2RGBA_I420 = CV_YUV2RGBA_IYUV,
    CV_YUV2BGRA_I420 = CV_YUV2BGRA_IYUV,
    CV_YUV420p2RGBA = CV_YUV2RGBA_YV12,
    CV_YUV420p2BGRA = CV_YUV2BGRA_YV12,
    /* One code serves the 4:2:0 layouts, since their brightness plane comes first and the chroma
       after it is not read. */
    CV_YUV2GRAY_420 = 106,
    CV_YUV2GRAY_NV21 = CV_YUV2GRAY_420,
    CV_YUV2GRAY_NV12 = CV_YUV2GRAY_420,
    CV_YUV2GRAY_YV12 = CV_YUV2GRAY_420,
    CV_YUV2GRAY_IYUV = CV_YUV2GRAY_420,
    CV_YUV2GRAY_I420 = CV_YUV2GRAY_420,
    CV_YUV420sp2GRAY = CV_YUV2GRAY_420,
    CV_YUV420p2GRAY = CV_YUV2GRAY_420,
    CV_YUV2RGB_UYVY = 107,
    CV_YUV2BGR_UYVY = 108,
    CV_YUV2RGB_Y422 = CV_YUV2RGB_UYVY,
    CV_YUV2BGR_Y422 = CV_YUV2BGR_UYVY,
    CV_YUV2RGB_UYNV = CV_YUV2RGB_UYVY,
    CV_YUV2BGR_UYNV = CV_YUV2BGR_UYVY,
    CV_YUV2RGBA_UYVY = 111,
    CV_YUV2BGRA_UYVY = 112,
    CV_YUV2RGBA_Y422 = CV_YUV2RGBA_UYVY,
    CV_YUV2BGRA_Y422 = CV_YUV2BGRA_UYVY,
    CV_YUV2RGBA_UYNV = CV_YUV2RGBA_UYVY,
    CV_YUV2BGRA_UYNV = CV_YUV2BGRA_UYVY,
    CV_YUV2RGB_YUY2 = 115,
    CV_YUV2BGR_YUY2 = 116,
    CV_YUV2RGB_YVYU = 117,
    CV_YUV2BGR_YVYU = 118,
    CV_YUV2RGB_YUYV = CV_YUV2RGB_YUY2,
    CV_YUV2BGR_YUYV = CV_YUV2BGR_YUY2,
    CV_YUV2RGB_YUNV = CV_YUV2RGB_YUY2,
    CV_YUV2BGR_YUNV = CV_YUV2BGR_YUY2,
    CV_YUV2RGBA_YUY2 = 119,
    CV_YUV2BGRA_YUY2 = 120,
    CV_YUV2RGBA_YVYU = 121,
    CV_YUV2BGRA_YVYU = 122,
    CV_YUV2RGBA_YUYV = CV_YUV2RGBA_YUY2,
    CV_YUV2BGRA_YUYV = CV_YUV2BGRA_YUY2,
    CV_YUV2RGBA_YUNV = CV_YUV2RGBA_YUY2,
    CV_YUV2BGRA_YUNV = CV_YUV2BGRA_YUY2,
    CV_YUV2GRAY_UYVY = 123,
    CV_YUV2GRAY_YUY2 = 124,
    CV_YUV2GRAY_Y422 = CV_YUV2GRAY_UYVY,
    CV_YUV2GRAY_UYNV = CV_YUV2GRAY_UYVY,
    CV_YUV2GRAY_YVYU = CV_YUV2GRAY_YUY2,
    CV_YUV2GRAY_YUYV = CV_YUV2GRAY_YUY2,
    CV_YUV2GRAY_YUNV = CV_YUV2GRAY_YUY2,
    /* mRGBA has its colours multiplied by alpha: 200 at alpha 128 becomes 200 * 128 / 255, about
       100. */
    CV_RGBA2mRGBA = 125,
    CV_mRGBA2RGBA = 126,
    CV_RGB2YUV_I420 = 127,
    CV_BGR2YUV_I420 = 128,
    CV_RGB2YUV_IYUV = CV_RGB2YUV_I420,
    CV_BGR2YUV_IYUV = CV_BGR2YUV_I420,
    CV_RGBA2YUV_I420 = 129,
    CV_BGRA2YUV_I420 = 130,
    CV_RGBA2YUV_IYUV = CV_RGBA2YUV_I420,
    CV_BGRA2YUV_IYUV = CV_BGRA2YUV_I420,
    CV_RGB2YUV_YV12 = 131,
    CV_BGR2YUV_YV12 = 132,
    CV_RGBA2YUV_YV12 = 133,
    CV_BGRA2YUV_YV12 = 134,
    CV_BayerBG2BGR_EA = 135,
    CV_BayerGB2BGR_EA = 136,
    CV_BayerRG2BGR_EA = 137,
    CV_BayerGR2BGR_EA = 138,
    CV_BayerBG2RGB_EA = CV_BayerRG2BGR_EA,
    CV_BayerGB2RGB_EA = CV_BayerGR2BGR_EA,
    CV_BayerRG2RGB_EA = CV_BayerBG2BGR_EA,
    CV_BayerGR2RGB_EA = CV_BayerGB2BGR_EA,
    CV_BayerBG2BGRA = 139,
    CV_BayerGB2BGRA = 140,
    CV_BayerRG2BGRA = 141,
    CV_BayerGR2BGRA = 142,
    CV_BayerBG2RGBA = CV_BayerRG2BGRA,
    CV_BayerGB2RGBA = CV_BayerGR2BGRA,
    CV_BayerRG2RGBA = CV_BayerBG2BGRA,
    CV_BayerGR2RGBA = CV_BayerGB2BGRA,
    CV_COLORCVT_MAX = 143
};

/* Interpolations and flags of cvResize, cvWarpAffine, cvWarpPerspective, cvRemap. */
enum {
    CV_INTER_NN = 0,
    CV_INTER_LINEAR = 1,
    CV_INTER_CUBIC = 2,
    CV_INTER_AREA = 3,
    CV_INTER_LANCZOS4 = 4
};
/* Or-ed with an interpolation, whose values 0 to 4 fit below bit 3: linear with filled outliers is
   1 | 8 = 9. CV_WARP_INVERSE_MAP says the matrix already maps destination to source and is not to
   be inverted. */
enum {
    CV_WARP_FILL_OUTLIERS = 8,
    CV_WARP_INVERSE_MAP = 16
#if CV_VERSION_MAJOR > 4 || (CV_VERSION_MAJOR == 4 && CV_VERSION_MINOR >= 10)
    , CV_WARP_RELATIVE_MAP = 32
#endif
};

/* Structuring elements and operations of the morphology functions. */
enum MorphShapes_c {
    CV_SHAPE_RECT = 0,
    CV_SHAPE_CROSS = 1,
    CV_SHAPE_ELLIPSE = 2,
    CV_SHAPE_CUSTOM = 100
};
enum {
    CV_MOP_ERODE = 0,
    CV_MOP_DILATE = 1,
    CV_MOP_OPEN = 2,
    CV_MOP_CLOSE = 3,
    CV_MOP_GRADIENT = 4,
    CV_MOP_TOPHAT = 5,
    CV_MOP_BLACKHAT = 6
};

/* Methods of cvMatchTemplate. */
enum {
    /* For the two SQDIFF methods the best match is the minimum of the result; for the others it is
       the maximum. */
    CV_TM_SQDIFF = 0,
    CV_TM_SQDIFF_NORMED = 1,
    CV_TM_CCORR = 2,
    CV_TM_CCORR_NORMED = 3,
    CV_TM_CCOEFF = 4,
    CV_TM_CCOEFF_NORMED = 5
};

/* Modes and methods of cvFindContours. */
enum {
    CV_RETR_EXTERNAL = 0,
    CV_RETR_LIST = 1,
    CV_RETR_CCOMP = 2,
    CV_RETR_TREE = 3,
    CV_RETR_FLOODFILL = 4
};
enum {
    /* Yields direction codes rather than points; read them with CV_READ_CHAIN_POINT. */
    CV_CHAIN_CODE = 0,
    CV_CHAIN_APPROX_NONE = 1,
    CV_CHAIN_APPROX_SIMPLE = 2,
    CV_CHAIN_APPROX_TC89_L1 = 3,
    CV_CHAIN_APPROX_TC89_KCOS = 4,
    CV_LINK_RUNS = 5
};

/* Pointer offsets to the eight neighbours, starting at the right and turning counter-clockwise on
   the screen. With step 100 and one channel: 1, -99, -100, -101, -1, 99, 100, 101. step counts in
   units of the pointer's element type, not always bytes. */
#define CV_INIT_3X3_DELTAS(deltas, step, nch)                                              \
    ((deltas)[0] = (nch), (deltas)[1] = -(step) + (nch), (deltas)[2] = -(step),            \
     (deltas)[3] = -(step) - (nch), (deltas)[4] = -(nch), (deltas)[5] = (step) - (nch),    \
     (deltas)[6] = (step), (deltas)[7] = (step) + (nch))

/* Of cvApproxPoly, cvMatchShapes, cvConvexHull2. */
enum { CV_POLY_APPROX_DP = 0 };
enum {
    CV_CONTOURS_MATCH_I1 = 1,
    CV_CONTOURS_MATCH_I2 = 2,
    CV_CONTOURS_MATCH_I3 = 3
};
enum {
    CV_CLOCKWISE = 1,
    CV_COUNTER_CLOCKWISE = 2
};

/* Methods of cvCompareHist. */
enum {
    /* Correlation and intersection grow with similarity; the other measures shrink towards 0 for
       equal histograms. */
    CV_COMP_CORREL = 0,
    CV_COMP_CHISQR = 1,
    CV_COMP_INTERSECT = 2,
    CV_COMP_BHATTACHARYYA = 3,
    CV_COMP_HELLINGER = CV_COMP_BHATTACHARYYA,
    CV_COMP_CHISQR_ALT = 4,
    CV_COMP_KL_DIV = 5
};

/* Masks, labels and distances of cvDistTransform and cvFitLine. */
enum {
    CV_DIST_MASK_3 = 3,
    CV_DIST_MASK_5 = 5,
    CV_DIST_MASK_PRECISE = 0
};
enum {
    CV_DIST_LABEL_CCOMP = 0,
    CV_DIST_LABEL_PIXEL = 1
};
enum {
    CV_DIST_USER = -1,
    CV_DIST_L1 = 1,
    CV_DIST_L2 = 2,
    CV_DIST_C = 3,
    CV_DIST_L12 = 4,
    CV_DIST_FAIR = 5,
    CV_DIST_WELSCH = 6,
    CV_DIST_HUBER = 7
};

/* Types of cvThreshold, methods of cvAdaptiveThreshold. */
enum {
    CV_THRESH_BINARY = 0,
    CV_THRESH_BINARY_INV = 1,
    CV_THRESH_TRUNC = 2,
    CV_THRESH_TOZERO = 3,
    CV_THRESH_TOZERO_INV = 4,
    /* Separates the type from the two automatic modes, which are or-ed to it: CV_THRESH_BINARY_INV
       | CV_THRESH_OTSU is 9, and 9 & 7 gives 1 back. With either mode the threshold is computed
       from the image and the caller's value ignored. */
    CV_THRESH_MASK = 7,
    CV_THRESH_OTSU = 8,
    CV_THRESH_TRIANGLE = 16
};
enum {
    CV_ADAPTIVE_THRESH_MEAN_C = 0,
    CV_ADAPTIVE_THRESH_GAUSSIAN_C = 1
};

/* Flags of cvFloodFill and cvCanny. */
enum {
    /* Starts at bit 16 because the lower bits of cvFloodFill's flags hold the connectivity (4 or
       8) and, from bit 8, the value written to the mask. */
    CV_FLOODFILL_FIXED_RANGE = (1 << 16),
    CV_FLOODFILL_MASK_ONLY = (1 << 17)
};
/* Or-ed to cvCanny's aperture size. Written as a subtraction because 0x80000000 does not fit a
   signed 32-bit int. */
enum { CV_CANNY_L2_GRADIENT = (-0x7fffffff - 1) /* bit 31 */ };

/* Methods of cvHoughLines2 and cvHoughCircles. */
enum {
    CV_HOUGH_STANDARD = 0,
    CV_HOUGH_PROBABILISTIC = 1,
    CV_HOUGH_MULTI_SCALE = 2,
    CV_HOUGH_GRADIENT = 3
};

/* The final 1 treats the contour as closed, so the stretch from the last point to the first
   counts: a square of side 10 gives 40, not 30. */
CV_INLINE double cvContourPerimeter(const void* contour)
{
    return cvArcLength(contour, CV_WHOLE_SEQ, 1);
}

/* image is an array of single-channel planes, one for each dimension of the histogram. A non-zero
   accumulate adds to the bins already there. The cast is needed because IplImage** does not
   convert to CvArr** by itself. */
CV_INLINE void cvCalcHist(IplImage** image, CvHistogram* hist, int accumulate, const CvArr* mask)
{
    cvCalcArrHist((CvArr**)image, hist, accumulate, mask);
}

#define cvCalcBackProject(image, dst, hist) cvCalcArrBackProject((CvArr**)image, dst, hist)
#define cvCalcBackProjectPatch(image, dst, range, hist, method, factor) \
    cvCalcArrBackProjectPatch((CvArr**)image, dst, range, hist, method, factor)

/* Drawing: a thickness that fills the shape, and the antialiased line type. */
#define CV_FILLED -1
#define CV_AA 16

CV_INLINE void cvEllipseBox(CvArr* img, CvBox2D box, CvScalar color, int thickness,
                            int line_type, int shift)
{
    /* The box holds full side lengths while cvEllipse takes half axes: 80 x 40 becomes 40, 20.
       Rounding to whole units happens before shift is applied, so with a non-zero shift the box
       must already be in those finer units. */
    CvSize axes = cvSize(cvRound(box.size.width * 0.5), cvRound(box.size.height * 0.5));
    cvEllipse(img, cvPointFrom32f(box.center), axes, box.angle, 0, 360, color, thickness,
              line_type, shift);
}

#define cvDrawRect cvRectangle
#define cvDrawLine cvLine
#define cvDrawCircle cvCircle
#define cvDrawEllipse cvEllipse
#define cvDrawPolyLine cvPolyLine

/* Steps a CvLineIterator to the line's next pixel. */
#define CV_NEXT_LINE_POINT(line_iterator)                                               \
    {                                                                                   \
        int _line_iterator_mask = (line_iterator).err < 0 ? -1 : 0;                     \
        (line_iterator).err +=                                                          \
            (line_iterator).minus_delta + ((line_iterator).plus_delta & _line_iterator_mask); \
        (line_iterator).ptr +=                                                          \
            (line_iterator).minus_step + ((line_iterator).plus_step & _line_iterator_mask); \
    }

/* Faces of cvInitFont. */
#define CV_FONT_HERSHEY_SIMPLEX        0
#define CV_FONT_HERSHEY_PLAIN          1
#define CV_FONT_HERSHEY_DUPLEX         2
#define CV_FONT_HERSHEY_COMPLEX        3
#define CV_FONT_HERSHEY_TRIPLEX        4
#define CV_FONT_HERSHEY_COMPLEX_SMALL  5
#define CV_FONT_HERSHEY_SCRIPT_SIMPLEX 6
#define CV_FONT_HERSHEY_SCRIPT_COMPLEX 7
/* A bit to or with a face, not a face itself: 16 | 3 is italic complex. */
#define CV_FONT_ITALIC                16
#define CV_FONT_VECTOR0 CV_FONT_HERSHEY_SIMPLEX

/* The plain Hershey face at scale, antialiased. */
CV_INLINE CvFont cvFont(double scale, int thickness)
{
    CvFont font;
    /* One scale serves both directions, and the 0 is the shear, so the letters stand upright. The
       font is returned by value; pass the address of the caller's copy to the text functions. */
    cvInitFont(&font, CV_FONT_HERSHEY_PLAIN, scale, scale, 0, thickness, CV_AA);
    return font;
}

#endif /* VISLIB_OPENCV_C_H */
