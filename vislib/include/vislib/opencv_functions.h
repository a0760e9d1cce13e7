/*
 * The functions the installed OpenCV core (libopencv_core) and image
 * processing (libopencv_imgproc) libraries export with C linkage, declared
 * for callers compiled as C, with the libraries' own signatures. The types
 * they take are those of opencv_types.h. C has no default arguments: every
 * argument is passed (0 or NULL where OpenCV's C++ headers give a default).
 */
#ifndef VISLIB_OPENCV_FUNCTIONS_H
#define VISLIB_OPENCV_FUNCTIONS_H

#ifdef __cplusplus
extern "C" {
#endif

/* ==== The core (libopencv_core) =============================================== */

/* Memory */
void* cvAlloc(size_t size);
/* Takes the pointer by value, so the caller's variable still holds the old address afterwards and
   must be cleared by hand. Use it only on blocks from cvAlloc, whose aligned address need not be
   one that free() would accept. */
void cvFree_(void* ptr);

/* Image headers and images */
IplImage* cvCreateImageHeader(CvSize size, int depth, int channels);
/* Fills a header the caller owns and allocates no pixels. Rows are padded to align, which is 4 or
   8: a width of 5 with 3 channels of 8 bits needs 15 bytes, so align 4 gives a widthStep of 16. */
IplImage* cvInitImageHeader(IplImage* image, CvSize size, int depth, int channels, int origin,
                            int align);
IplImage* cvCreateImage(CvSize size, int depth, int channels);
/* Frees the header and its ROI but leaves the pixels alone, so it suits headers whose data came
   from cvSetData. The caller's pointer is set to NULL. */
void cvReleaseImageHeader(IplImage** image);
/* Frees pixels as well as header, so it must not be used when the pixels belong to someone else.
   It takes the address of the pointer in order to set it to NULL. */
void cvReleaseImage(IplImage** image);
/* Copies the whole image along with its ROI setting, not just the pixels inside the ROI. */
IplImage* cvCloneImage(const IplImage* image);
/* Channels of interest count from 1, and 0 selects all of them. The setting lives in the image's
   ROI structure, which is created if there is none. */
void cvSetImageCOI(IplImage* image, int coi);
int cvGetImageCOI(const IplImage* image);
/* The rectangle is clipped to the image: x = 90 with width 20 on an image 100 wide leaves a region
   10 wide. The ROI stays in the header and affects later calls until it is reset. */
void cvSetImageROI(IplImage* image, CvRect rect);
/* Drops the whole ROI structure, so a selected channel of interest is lost too. */
void cvResetImageROI(IplImage* image);
CvRect cvGetImageROI(const IplImage* image);

/* Matrices and their parts */
CvMat* cvCreateMatHeader(int rows, int cols, int type);
/* Wraps memory that the caller keeps and must free, since the header carries no reference count. A
   step of 0 or CV_AUTOSTEP means rows are packed with no gap. */
CvMat* cvInitMatHeader(CvMat* mat, int rows, int cols, int type, void* data, int step);
CvMat* cvCreateMat(int rows, int cols, int type);
/* Drops one reference to the data and frees it only when the count reaches zero; the header is
   freed and the caller's pointer set to NULL. */
void cvReleaseMat(CvMat** mat);
CvMat* cvCloneMat(const CvMat* mat);
/* Fills submat as a view into the same elements and returns it. Writes go through to arr, and the
   view must not be used after arr's data is freed. */
CvMat* cvGetSubRect(const CvArr* arr, CvMat* submat, CvRect rect);
/* end_row is exclusive and delta_row is the stride: rows 0 to 10 with delta_row 3 give a 4-row
   view of rows 0, 3, 6 and 9. */
CvMat* cvGetRows(const CvArr* arr, CvMat* submat, int start_row, int end_row, int delta_row);
CvMat* cvGetCols(const CvArr* arr, CvMat* submat, int start_col, int end_col);
/* The view is a single column. diag 0 is the main diagonal, positive values lie above it and
   negative ones below. */
CvMat* cvGetDiag(const CvArr* arr, CvMat* submat, int diag);

/* Scalars packed as raw data */
void cvScalarToRawData(const CvScalar* scalar, void* data, int type, int extend_to_12);
void cvRawDataToScalar(const void* data, int type, CvScalar* scalar);

/* N-dimensional and sparse matrices */
CvMatND* cvCreateMatNDHeader(int dims, const int* sizes, int type);
CvMatND* cvCreateMatND(int dims, const int* sizes, int type);
/* Steps are worked out from the last dimension backwards: sizes 2, 3, 4 with 4-byte elements give
   steps of 48, 16 and 4 bytes. The data stays the caller's. */
CvMatND* cvInitMatNDHeader(CvMatND* mat, int dims, const int* sizes, int type, void* data);
CvMatND* cvCloneMatND(const CvMatND* mat);
CvSparseMat* cvCreateSparseMat(int dims, const int* sizes, int type);
void cvReleaseSparseMat(CvSparseMat** mat);
CvSparseMat* cvCloneSparseMat(const CvSparseMat* mat);
/* Returns the first stored node, or NULL for an empty matrix. Nodes come in hash table order, not
   index order, and inserting during the walk can rebuild the table. */
CvSparseNode* cvInitSparseMatIterator(const CvSparseMat* mat, CvSparseMatIterator* mat_iterator);

/* Walking several arrays at once */
int cvInitNArrayIterator(int count, CvArr** arrs, const CvArr* mask, CvMatND* stubs,
                         CvNArrayIterator* array_iterator, int flags);
/* The first slice is ready as soon as cvInitNArrayIterator returns, so process it before calling
   this, as in a do-while loop. A result of 0 means no slice is left. */
int cvNextNArraySlice(CvNArrayIterator* array_iterator);

/* Elements */
int cvGetElemType(const CvArr* arr);
/* sizes may be NULL when only the number of dimensions is wanted. For images the height comes
   first, then the width. */
int cvGetDims(const CvArr* arr, int* sizes);
int cvGetDimSize(const CvArr* arr, int index);
/* Counts elements row by row even in a 2D array: index 6 in a 3 by 4 matrix is row 1, column 2. */
uchar* cvPtr1D(const CvArr* arr, int idx0, int* type);
/* The row comes first, so a pixel at (x, y) is passed as idx0 = y, idx1 = x. On a sparse matrix,
   asking for a missing element creates it. */
uchar* cvPtr2D(const CvArr* arr, int idx0, int idx1, int* type);
uchar* cvPtr3D(const CvArr* arr, int idx0, int idx1, int idx2, int* type);
/* create_node matters only for sparse matrices: with 0 a missing element gives NULL, otherwise a
   node may be added. precalc_hashval may be NULL, and the hash is then computed from idx. */
uchar* cvPtrND(const CvArr* arr, const int* idx, int* type, int create_node,
               unsigned* precalc_hashval);
/* Unlike the cvPtr calls, reading a missing sparse element returns zeros and adds no node. */
CvScalar cvGet1D(const CvArr* arr, int idx0);
CvScalar cvGet2D(const CvArr* arr, int idx0, int idx1);
CvScalar cvGet3D(const CvArr* arr, int idx0, int idx1, int idx2);
CvScalar cvGetND(const CvArr* arr, const int* idx);
/* The Real variants work on single-channel arrays only and raise an error on others. */
double cvGetReal1D(const CvArr* arr, int idx0);
double cvGetReal2D(const CvArr* arr, int idx0, int idx1);
double cvGetReal3D(const CvArr* arr, int idx0, int idx1, int idx2);
double cvGetRealND(const CvArr* arr, const int* idx);
void cvSet1D(CvArr* arr, int idx0, CvScalar value);
void cvSet2D(CvArr* arr, int idx0, int idx1, CvScalar value);
void cvSet3D(CvArr* arr, int idx0, int idx1, int idx2, CvScalar value);
void cvSetND(CvArr* arr, const int* idx, CvScalar value);
/* For integer elements the value is rounded, then clamped to the type's range: in an 8-bit
   unsigned array 2.6 is stored as 3 and 300 as 255. */
void cvSetReal1D(CvArr* arr, int idx0, double value);
void cvSetReal2D(CvArr* arr, int idx0, int idx1, double value);
void cvSetReal3D(CvArr* arr, int idx0, int idx1, int idx2, double value);
void cvSetRealND(CvArr* arr, const int* idx, double value);
/* Zeroes a dense element, but removes the node altogether from a sparse matrix. */
void cvClearND(CvArr* arr, const int* idx);

/* Headers over other arrays, and data */
CvMat* cvGetMat(const CvArr* arr, CvMat* header, int* coi, int allowND);
/* If arr is already an image it is returned as it is and image_header stays unfilled, so use the
   return value. Otherwise the header shares arr's data. */
IplImage* cvGetImage(const CvArr* arr, IplImage* image_header);
CvArr* cvReshapeMatND(const CvArr* arr, int sizeof_header, CvArr* header, int new_cn, int new_dims,
                      int* new_sizes);
/* A 0 for new_cn or new_rows keeps the current value. A 4 by 6 single-channel matrix with new_cn 3
   becomes 4 by 2 with three channels, over the same data. Changing the row count needs a matrix
   without gaps between rows. */
CvMat* cvReshape(const CvArr* arr, CvMat* header, int new_cn, int new_rows);
void cvRepeat(const CvArr* src, CvArr* dst);
void cvCreateData(CvArr* arr);
void cvReleaseData(CvArr* arr);
/* The array only borrows data, so the caller must keep it alive and free it. An image set up this
   way is released with cvReleaseImageHeader. */
void cvSetData(CvArr* arr, void* data, int step);
/* With an ROI set, data points at its top left pixel and roi_size gives its size. Advance by step
   between rows, as they may be padded. */
void cvGetRawData(const CvArr* arr, uchar** data, int* step, CvSize* roi_size);

/* Copying, filling, channels, conversion */
CvSize cvGetSize(const CvArr* arr);
/* mask is an 8-bit array; elements where it is zero keep their old value in dst. NULL copies
   everything. */
void cvCopy(const CvArr* src, CvArr* dst, const CvArr* mask);
void cvSet(CvArr* arr, CvScalar value, const CvArr* mask);
/* On a sparse matrix this removes the stored nodes instead of writing zeros. */
void cvSetZero(CvArr* arr);
/* Pass NULL for planes that are not wanted. */
void cvSplit(const CvArr* src, CvArr* dst0, CvArr* dst1, CvArr* dst2, CvArr* dst3);
void cvMerge(const CvArr* src0, const CvArr* src1, const CvArr* src2, const CvArr* src3,
             CvArr* dst);
/* from_to holds pairs of source and destination channels, numbered straight through the arrays:
   with a 3-channel image followed by a mask as sources, channel 3 is the mask. A negative source
   index fills the destination channel with zeros. */
void cvMixChannels(const CvArr** src, int src_count, CvArr** dst, int dst_count, const int* from_to,
                   int pair_count);
/* Computes src * scale + shift, clamped to dst's type: 200 * 2 + 10 = 410 becomes 255 in an 8-bit
   unsigned array. */
void cvConvertScale(const CvArr* src, CvArr* dst, double scale, double shift);
void cvConvertScaleAbs(const CvArr* src, CvArr* dst, double scale, double shift);

/* Arithmetic */
CvTermCriteria cvCheckTermCriteria(CvTermCriteria criteria, double default_eps,
                                   int default_max_iters);
void cvAdd(const CvArr* src1, const CvArr* src2, CvArr* dst, const CvArr* mask);
void cvAddS(const CvArr* src, CvScalar value, CvArr* dst, const CvArr* mask);
void cvSub(const CvArr* src1, const CvArr* src2, CvArr* dst, const CvArr* mask);
/* The operands are reversed: this is value - src, so a pixel of 60 with value 255 gives 195. */
void cvSubRS(const CvArr* src, CvScalar value, CvArr* dst, const CvArr* mask);
void cvMul(const CvArr* src1, const CvArr* src2, CvArr* dst, double scale);
/* src1 may be NULL, and the result is then scale / src2. Integer elements divided by zero give 0. */
void cvDiv(const CvArr* src1, const CvArr* src2, CvArr* dst, double scale);
/* Only the first component of scale is used as the factor for src1. */
void cvScaleAdd(const CvArr* src1, CvScalar scale, const CvArr* src2, CvArr* dst);
void cvAddWeighted(const CvArr* src1, double alpha, const CvArr* src2, double beta, double gamma,
                   CvArr* dst);
double cvDotProduct(const CvArr* src1, const CvArr* src2);

/* Bitwise operations and comparisons */
void cvAnd(const CvArr* src1, const CvArr* src2, CvArr* dst, const CvArr* mask);
void cvAndS(const CvArr* src, CvScalar value, CvArr* dst, const CvArr* mask);
void cvOr(const CvArr* src1, const CvArr* src2, CvArr* dst, const CvArr* mask);
void cvOrS(const CvArr* src, CvScalar value, CvArr* dst, const CvArr* mask);
void cvXor(const CvArr* src1, const CvArr* src2, CvArr* dst, const CvArr* mask);
void cvXorS(const CvArr* src, CvScalar value, CvArr* dst, const CvArr* mask);
void cvNot(const CvArr* src, CvArr* dst);
void cvInRange(const CvArr* src, const CvArr* lower, const CvArr* upper, CvArr* dst);
/* Writes 255 where each channel lies within its bounds, both ends included, and 0 elsewhere, so
   dst is an 8-bit mask usable in the masked calls. */
void cvInRangeS(const CvArr* src, CvScalar lower, CvScalar upper, CvArr* dst);
/* The result is 255 for true and 0 for false, not 1 and 0. */
void cvCmp(const CvArr* src1, const CvArr* src2, CvArr* dst, int cmp_op);
void cvCmpS(const CvArr* src, double value, CvArr* dst, int cmp_op);
void cvMin(const CvArr* src1, const CvArr* src2, CvArr* dst);
void cvMax(const CvArr* src1, const CvArr* src2, CvArr* dst);
void cvMinS(const CvArr* src, double value, CvArr* dst);
void cvMaxS(const CvArr* src, double value, CvArr* dst);
void cvAbsDiff(const CvArr* src1, const CvArr* src2, CvArr* dst);
/* dst comes before value here, unlike in cvAddS and the other calls that take a scalar. */
void cvAbsDiffS(const CvArr* src, CvArr* dst, CvScalar value);

/* Math functions */
void cvCartToPolar(const CvArr* x, const CvArr* y, CvArr* magnitude, CvArr* angle,
                   int angle_in_degrees);
void cvPolarToCart(const CvArr* magnitude, const CvArr* angle, CvArr* x, CvArr* y,
                   int angle_in_degrees);
void cvPow(const CvArr* src, CvArr* dst, double power);
void cvExp(const CvArr* src, CvArr* dst);
void cvLog(const CvArr* src, CvArr* dst);
/* The result is in degrees from 0 to 360 and is approximate: y = 1, x = -1 gives about 135. */
float cvFastArctan(float y, float x);
float cvCbrt(float value);

/* Random numbers, sorting, polynomials */
int cvCheckArr(const CvArr* arr, int flags, double min_val, double max_val);
/* For a uniform distribution param1 is the inclusive lower bound and param2 the exclusive upper
   one; for a normal one they are mean and standard deviation. The call advances the state in rng. */
void cvRandArr(CvRNG* rng, CvArr* arr, int dist_type, CvScalar param1, CvScalar param2);
void cvRandShuffle(CvArr* mat, CvRNG* rng, double iter_factor);
void cvSort(const CvArr* src, CvArr* dst, CvArr* idxmat, int flags);
/* Takes four coefficients, or three when the leading one is 1, and returns the number of real
   roots found. */
int cvSolveCubic(const CvMat* coeffs, CvMat* roots);
void cvSolvePoly(const CvMat* coeffs, CvMat* roots2, int maxiter, int fig);

/* Linear algebra */
void cvCrossProduct(const CvArr* src1, const CvArr* src2, CvArr* dst);
/* Computes alpha * src1 * src2 + beta * src3, where src3 may be NULL. The bits 1, 2 and 4 of tABC
   transpose src1, src2 and src3 in turn. */
void cvGEMM(const CvArr* src1, const CvArr* src2, double alpha, const CvArr* src3, double beta,
            CvArr* dst, int tABC);
void cvTransform(const CvArr* src, CvArr* dst, const CvMat* transmat, const CvMat* shiftvec);
/* Each element is a vector of channels, extended by 1, multiplied by mat and divided by the last
   coordinate. Two channels therefore need a 3 by 3 matrix and three channels a 4 by 4 one. */
void cvPerspectiveTransform(const CvArr* src, CvArr* dst, const CvMat* mat);
/* order picks the side of the transpose: for a 2 by 5 src, 0 gives a 2 by 2 product and 1 a 5 by 5
   one. A non-NULL delta is subtracted first. */
void cvMulTransposed(const CvArr* src, CvArr* dst, int order, const CvArr* delta, double scale);
void cvTranspose(const CvArr* src, CvArr* dst);
void cvCompleteSymm(CvMat* matrix, int LtoR);
/* flip_mode 0 turns the image upside down, a positive value mirrors left and right, a negative one
   does both. A NULL dst flips in place. */
void cvFlip(const CvArr* src, CvArr* dst, int flip_mode);
void cvSVD(CvArr* A, CvArr* W, CvArr* U, CvArr* V, int flags);
/* Reuses the factors from cvSVD, so several right-hand sides need one decomposition. The transpose
   flags must match the ones cvSVD was given. */
void cvSVBkSb(const CvArr* W, const CvArr* U, const CvArr* V, const CvArr* B, CvArr* X, int flags);
double cvInvert(const CvArr* src, CvArr* dst, int method);
/* Returns 0 when LU finds the matrix singular, so check the result before using dst. */
int cvSolve(const CvArr* src1, const CvArr* src2, CvArr* dst, int method);
double cvDet(const CvArr* mat);
CvScalar cvTrace(const CvArr* mat);
/* Meant for symmetric matrices. Eigenvalues come in descending order, with the matching
   eigenvectors as rows of evects. */
void cvEigenVV(CvArr* mat, CvArr* evects, CvArr* evals, double eps, int lowindex, int highindex);
void cvSetIdentity(CvArr* mat, CvScalar value);
/* end itself is not reached: five elements from 0 to 10 become 0, 2, 4, 6, 8. */
CvArr* cvRange(CvArr* mat, double start, double end);

/* Statistics and norms */
void cvCalcCovarMatrix(const CvArr** vects, int count, CvArr* cov_mat, CvArr* avg, int flags);
void cvCalcPCA(const CvArr* data, CvArr* mean, CvArr* eigenvals, CvArr* eigenvects, int flags);
void cvProjectPCA(const CvArr* data, const CvArr* mean, const CvArr* eigenvects, CvArr* result);
void cvBackProjectPCA(const CvArr* proj, const CvArr* mean, const CvArr* eigenvects, CvArr* result);
/* mat is the inverse of the covariance matrix, so invert the output of cvCalcCovarMatrix first. */
double cvMahalanobis(const CvArr* vec1, const CvArr* vec2, const CvArr* mat);
CvScalar cvSum(const CvArr* arr);
int cvCountNonZero(const CvArr* arr);
CvScalar cvAvg(const CvArr* arr, const CvArr* mask);
void cvAvgSdv(const CvArr* arr, CvScalar* mean, CvScalar* std_dev, const CvArr* mask);
/* Any of the four outputs may be NULL. */
void cvMinMaxLoc(const CvArr* arr, double* min_val, double* max_val, CvPoint* min_loc,
                 CvPoint* max_loc, const CvArr* mask);
/* With arr2 NULL this is the norm of arr1 alone, otherwise the norm of their difference. */
double cvNorm(const CvArr* arr1, const CvArr* arr2, int norm_type, const CvArr* mask);
/* For min-max scaling a and b are the limits of the output range; for the other norms a is the
   target norm and b is not used. */
void cvNormalize(const CvArr* src, CvArr* dst, double a, double b, int norm_type,
                 const CvArr* mask);
/* dim 0 collapses the array to one row and 1 to one column; -1 infers it from dst's shape. Sums of
   8-bit data need a dst with a wider type. */
void cvReduce(const CvArr* src, CvArr* dst, int dim, int op);

/* Discrete Fourier and cosine transforms */
void cvDFT(const CvArr* src, CvArr* dst, int flags, int nonzero_rows);
void cvMulSpectrums(const CvArr* src1, const CvArr* src2, CvArr* dst, int flags);
/* Returns the next size whose only factors are 2, 3 and 5: 97 gives 100. The input then has to be
   padded to that size. */
int cvGetOptimalDFTSize(int size0);
void cvDCT(const CvArr* src, CvArr* dst, int flags);

/* Memory storages and sequences */
int cvSliceLength(CvSlice slice, const CvSeq* seq);
CvMemStorage* cvCreateMemStorage(int block_size);
/* The child borrows blocks from its parent and hands them back when cleared or released, which
   suits temporary results. */
CvMemStorage* cvCreateChildMemStorage(CvMemStorage* parent);
/* Everything allocated in the storage, sequences included, goes with it, so pointers into it
   become invalid. */
void cvReleaseMemStorage(CvMemStorage** storage);
/* Keeps the blocks for reuse instead of freeing them, yet sequences that lived there must no
   longer be used. */
void cvClearMemStorage(CvMemStorage* storage);
void cvSaveMemStoragePos(const CvMemStorage* storage, CvMemStoragePos* pos);
/* Gives back everything allocated since the matching cvSaveMemStoragePos, so nothing created in
   between may be used afterwards. */
void cvRestoreMemStoragePos(CvMemStorage* storage, CvMemStoragePos* pos);
/* A single request must fit in one storage block, and the memory cannot be freed on its own. */
void* cvMemStorageAlloc(CvMemStorage* storage, size_t size);
/* The sequence lives in storage and has no release call of its own. header_size must be at least
   that of CvSeq, with any extra fields following it. */
CvSeq* cvCreateSeq(int seq_flags, size_t header_size, size_t elem_size, CvMemStorage* storage);
void cvSetSeqBlockSize(CvSeq* seq, int delta_elems);
/* Copies the element and returns its address in the sequence. With element NULL the slot is added
   but left for the caller to fill. */
schar* cvSeqPush(CvSeq* seq, const void* element);
schar* cvSeqPushFront(CvSeq* seq, const void* element);
void cvSeqPop(CvSeq* seq, void* element);
void cvSeqPopFront(CvSeq* seq, void* element);
/* Order is kept at either end: pushing 1, 2 in front of 3 gives 1, 2, 3. */
void cvSeqPushMulti(CvSeq* seq, const void* elements, int count, int in_front);
void cvSeqPopMulti(CvSeq* seq, void* elements, int count, int in_front);
schar* cvSeqInsert(CvSeq* seq, int before_index, const void* element);
void cvSeqRemove(CvSeq* seq, int index);
/* The freed room stays with the sequence for later pushes and does not return to the storage. */
void cvClearSeq(CvSeq* seq);
/* Indices wrap once: with 5 elements -1 is the last one and 7 is element 2, while 10 gives NULL. */
schar* cvGetSeqElem(const CvSeq* seq, int index);
/* Searches by address, not by value, and returns -1 if the pointer is not inside the sequence. */
int cvSeqElemIdx(const CvSeq* seq, const void* element, CvSeqBlock** block);
void cvStartAppendToSeq(CvSeq* seq, CvSeqWriter* writer);
void cvStartWriteSeq(int seq_flags, int header_size, int elem_size, CvMemStorage* storage,
                     CvSeqWriter* writer);
/* Must end each write: until then the sequence's element count does not include what the writer
   added. */
CvSeq* cvEndWriteSeq(CvSeqWriter* writer);
/* Brings the sequence header up to date while leaving the writer open, for reading the sequence
   part way through. */
void cvFlushSeqWriter(CvSeqWriter* writer);
/* The reader goes round in a circle and gives no end signal, so loop by the sequence's total. */
void cvStartReadSeq(const CvSeq* seq, CvSeqReader* reader, int reverse);
int cvGetSeqReaderPos(CvSeqReader* reader);
void cvSetSeqReaderPos(CvSeqReader* reader, int index, int is_relative);
void* cvCvtSeqToArray(const CvSeq* seq, void* elements, CvSlice slice);
/* Wraps the array without copying it; elements, seq and block must all outlive the use of the
   sequence. */
CvSeq* cvMakeSeqHeaderForArray(int seq_type, int header_size, int elem_size, void* elements,
                               int total, CvSeq* seq, CvSeqBlock* block);
/* With copy_data 0 the new header shares its elements with seq, so changes to them show in both. */
CvSeq* cvSeqSlice(const CvSeq* seq, CvSlice slice, CvMemStorage* storage, int copy_data);
void cvSeqRemoveSlice(CvSeq* seq, CvSlice slice);
void cvSeqInsertSlice(CvSeq* seq, int before_index, const CvArr* from_arr);
void cvSeqSort(CvSeq* seq, CvCmpFunc func, void* userdata);
/* With is_sorted set the search is binary and the order must match func. On failure it returns
   NULL, and elem_idx then holds the place where the element would be inserted. */
schar* cvSeqSearch(CvSeq* seq, const void* elem, CvCmpFunc func, int is_sorted, int* elem_idx,
                   void* userdata);
void cvSeqInvert(CvSeq* seq);
/* Equality carries over through neighbours: 1, 2, 4 with "differs by at most 1" gives labels 0, 0,
   1 and a return value of 2. */
int cvSeqPartition(const CvSeq* seq, CvMemStorage* storage, CvSeq** labels, CvCmpFunc is_equal,
                   void* userdata);
void cvChangeSeqBlock(void* reader, int direction);
void cvCreateSeqBlock(CvSeqWriter* writer);

/* Sets */
CvSet* cvCreateSet(int set_flags, int header_size, int elem_size, CvMemStorage* storage);
int cvSetAdd(CvSet* set_header, CvSetElem* elem, CvSetElem** inserted_elem);
/* Other elements keep their indices. The slot is put on a free list and reused by later additions,
   so a walk over the set has to skip free slots. */
void cvSetRemove(CvSet* set_header, int index);
void cvClearSet(CvSet* set_header);

/* Graphs */
CvGraph* cvCreateGraph(int graph_flags, int header_size, int vtx_size, int edge_size,
                       CvMemStorage* storage);
int cvGraphAddVtx(CvGraph* graph, const CvGraphVtx* vtx, CvGraphVtx** inserted_vtx);
/* The vertex's edges are removed with it, and their number is returned. */
int cvGraphRemoveVtx(CvGraph* graph, int index);
int cvGraphRemoveVtxByPtr(CvGraph* graph, CvGraphVtx* vtx);
/* Returns 0 if the two vertices were already joined; inserted_edge then receives the existing
   edge. */
int cvGraphAddEdge(CvGraph* graph, int start_idx, int end_idx, const CvGraphEdge* edge,
                   CvGraphEdge** inserted_edge);
int cvGraphAddEdgeByPtr(CvGraph* graph, CvGraphVtx* start_vtx, CvGraphVtx* end_vtx,
                        const CvGraphEdge* edge, CvGraphEdge** inserted_edge);
void cvGraphRemoveEdge(CvGraph* graph, int start_idx, int end_idx);
void cvGraphRemoveEdgeByPtr(CvGraph* graph, CvGraphVtx* start_vtx, CvGraphVtx* end_vtx);
/* In an oriented graph the direction counts. The result is NULL when there is no such edge. */
CvGraphEdge* cvFindGraphEdge(const CvGraph* graph, int start_idx, int end_idx);
CvGraphEdge* cvFindGraphEdgeByPtr(const CvGraph* graph, const CvGraphVtx* start_vtx,
                                  const CvGraphVtx* end_vtx);
void cvClearGraph(CvGraph* graph);
int cvGraphVtxDegree(const CvGraph* graph, int vtx_idx);
int cvGraphVtxDegreeByPtr(const CvGraph* graph, const CvGraphVtx* vtx);
CvGraphScanner* cvCreateGraphScanner(CvGraph* graph, CvGraphVtx* vtx, int mask);
void cvReleaseGraphScanner(CvGraphScanner** scanner);
/* Returns a code for the event reached, limited to those chosen by the scanner's mask, and
   CV_GRAPH_OVER at the end. */
int cvNextGraphItem(CvGraphScanner* scanner);
CvGraph* cvCloneGraph(const CvGraph* graph, CvMemStorage* storage);

/* Look-up table */
void cvLUT(const CvArr* src, CvArr* dst, const CvArr* lut);

/* Trees */
void cvInitTreeNodeIterator(CvTreeNodeIterator* tree_iterator, const void* first, int max_level);
/* Returns the current node and then moves on, with NULL once the tree is finished. */
void* cvNextTreeNode(CvTreeNodeIterator* tree_iterator);
void* cvPrevTreeNode(CvTreeNodeIterator* tree_iterator);
void cvInsertNodeIntoTree(void* node, void* parent, void* frame);
/* Only unlinks the node; its memory stays in the storage. */
void cvRemoveNodeFromTree(void* node, void* frame);
CvSeq* cvTreeToNodeSeq(const void* first, int header_size, CvMemStorage* storage);

/* Clustering */
int cvKMeans2(const CvArr* samples, int cluster_count, CvArr* labels, CvTermCriteria termcrit,
              int attempts, CvRNG* rng, int flags, CvArr* _centers, double* compactness);

/* System: optimisations, allocators, type-generic release and clone, time, threads */
int cvUseOptimized(int on_off);
void cvSetIPLAllocators(Cv_iplCreateImageHeader create_header,
                        Cv_iplAllocateImageData allocate_data, Cv_iplDeallocate deallocate,
                        Cv_iplCreateROI create_roi, Cv_iplCloneImage clone_image);
void cvRelease(void** struct_ptr);
void* cvClone(const void* struct_ptr);
int64 cvGetTickCount(void);
/* Divide a difference of cvGetTickCount values by this to get seconds: 5,000,000 ticks at 1e9 per
   second are 0.005 s. */
double cvGetTickFrequency(void);
int cvCheckHardwareSupport(int feature);
int cvGetNumThreads(void);
void cvSetNumThreads(int threads);
int cvGetThreadNum(void);

/* Errors */
int cvGetErrStatus(void);
void cvSetErrStatus(int status);
int cvGetErrMode(void);
int cvSetErrMode(int mode);
/* The error is raised as a C++ exception, which C code cannot catch, so cleanup in the C frames it
   passes through does not run. */
void cvError(int status, const char* func_name, const char* err_msg, const char* file_name,
             int line);
const char* cvErrorStr(int status);
int cvGetErrInfo(const char** errcode_desc, const char** description, const char** filename,
                 int* line);
int cvErrorFromIppStatus(int ipp_status);
/* Returns the previous handler, and its data through prev_userdata, so that both can be put back
   later. */
CvErrorCallback cvRedirectError(CvErrorCallback error_handler, void* userdata,
                                void** prev_userdata);
int cvNulDevReport(int status, const char* func_name, const char* err_msg, const char* file_name,
                   int line, void* userdata);
int cvStdErrReport(int status, const char* func_name, const char* err_msg, const char* file_name,
                   int line, void* userdata);
int cvGuiBoxReport(int status, const char* func_name, const char* err_msg, const char* file_name,
                   int line, void* userdata);
/* ==== Image processing (libopencv_imgproc) ===================================== */

/* Accumulation */
void cvAcc(const CvArr* image, CvArr* sum, const CvArr* mask);
void cvSquareAcc(const CvArr* image, CvArr* sqsum, const CvArr* mask);
void cvMultiplyAcc(const CvArr* image1, const CvArr* image2, CvArr* acc, const CvArr* mask);
/* acc becomes (1 - alpha) * acc + alpha * image: 100 with a new pixel of 200 and alpha 0.1 gives
   110. acc must be floating point to keep such small steps. */
void cvRunningAvg(const CvArr* image, CvArr* acc, double alpha, const CvArr* mask);

/* Borders, smoothing and filtering */
void cvCopyMakeBorder(const CvArr* src, CvArr* dst, CvPoint offset, int bordertype, CvScalar value);
/* The meaning of the sizes and sigmas depends on smoothtype. For a Gaussian, sigma 0 is derived
   from the size, 1.1 for size 5, and the sizes must be odd. */
void cvSmooth(const CvArr* src, CvArr* dst, int smoothtype, int size1, int size2, double sigma1,
              double sigma2);
/* Computes correlation, so the kernel is not mirrored. Anchor (-1, -1) stands for its centre. */
void cvFilter2D(const CvArr* src, CvArr* dst, const CvMat* kernel, CvPoint anchor);
/* sum is one row and one column larger than image, with zeros in the first of each, so box sums
   need no border case. sqsum and tilted_sum may be NULL. */
void cvIntegral(const CvArr* image, CvArr* sum, CvArr* sqsum, CvArr* tilted_sum);

/* Pyramids and segmentation */
void cvPyrDown(const CvArr* src, CvArr* dst, int filter);
void cvPyrUp(const CvArr* src, CvArr* dst, int filter);
CvMat** cvCreatePyramid(const CvArr* img, int extra_layers, double rate, const CvSize* layer_sizes,
                        CvArr* bufarr, int calc, int filter);
/* extra_layers must be the value given to cvCreatePyramid, as the array holds extra_layers + 1
   matrices and does not record its length. */
void cvReleasePyramid(CvMat** * pyramid, int extra_layers);
void cvPyrMeanShiftFiltering(const CvArr* src, CvArr* dst, double sp, double sr, int max_level,
                             CvTermCriteria termcrit);
/* markers is a 32-bit signed array used both ways: positive values seed regions and 0 means
   undecided; on return borders between regions are -1. */
void cvWatershed(const CvArr* image, CvArr* markers);

/* Derivatives */
void cvSobel(const CvArr* src, CvArr* dst, int xorder, int yorder, int aperture_size);
void cvLaplace(const CvArr* src, CvArr* dst, int aperture_size);

/* Colour conversion */
void cvCvtColor(const CvArr* src, CvArr* dst, int code);

/* Geometric transforms */
void cvResize(const CvArr* src, CvArr* dst, int interpolation);
/* map_matrix is 2 by 3 and maps src to dst, unless flags say it is already the inverse. fillval is
   used only when flags ask for outliers to be filled. */
void cvWarpAffine(const CvArr* src, CvArr* dst, const CvMat* map_matrix, int flags,
                  CvScalar fillval);
CvMat* cvGetAffineTransform(const CvPoint2D32f* src, const CvPoint2D32f* dst, CvMat* map_matrix);
/* angle is in degrees, positive turning counterclockwise with the origin at the top left. */
CvMat* cv2DRotationMatrix(CvPoint2D32f center, double angle, double scale, CvMat* map_matrix);
void cvWarpPerspective(const CvArr* src, CvArr* dst, const CvMat* map_matrix, int flags,
                       CvScalar fillval);
CvMat* cvGetPerspectiveTransform(const CvPoint2D32f* src, const CvPoint2D32f* dst,
                                 CvMat* map_matrix);
/* The maps are indexed by destination pixel and hold the source position to read from, not the
   other way round. */
void cvRemap(const CvArr* src, CvArr* dst, const CvArr* mapx, const CvArr* mapy, int flags,
             CvScalar fillval);
void cvConvertMaps(const CvArr* mapx, const CvArr* mapy, CvArr* mapxy, CvArr* mapalpha);
void cvLogPolar(const CvArr* src, CvArr* dst, CvPoint2D32f center, double M, int flags);
void cvLinearPolar(const CvArr* src, CvArr* dst, CvPoint2D32f center, double maxRadius, int flags);

/* Morphology */
IplConvKernel* cvCreateStructuringElementEx(int cols, int rows, int anchor_x, int anchor_y,
                                            int shape, int* values);
void cvReleaseStructuringElement(IplConvKernel** element);
/* A NULL element stands for a 3 by 3 rectangle. */
void cvErode(const CvArr* src, CvArr* dst, IplConvKernel* element, int iterations);
void cvDilate(const CvArr* src, CvArr* dst, IplConvKernel* element, int iterations);
void cvMorphologyEx(const CvArr* src, CvArr* dst, CvArr* temp, IplConvKernel* element,
                    int operation, int iterations);

/* Moments */
void cvMoments(const CvArr* arr, CvMoments* moments, int binary);
double cvGetSpatialMoment(CvMoments* moments, int x_order, int y_order);
double cvGetCentralMoment(CvMoments* moments, int x_order, int y_order);
double cvGetNormalizedCentralMoment(CvMoments* moments, int x_order, int y_order);
void cvGetHuMoments(CvMoments* moments, CvHuMoments* hu_moments);

/* Sampling and template matching */
int cvSampleLine(const CvArr* image, CvPoint pt1, CvPoint pt2, void* buffer, int connectivity);
void cvGetRectSubPix(const CvArr* src, CvArr* dst, CvPoint2D32f center);
void cvGetQuadrangleSubPix(const CvArr* src, CvArr* dst, const CvMat* map_matrix);
/* result has one value per placement: a 20 by 10 template on a 100 by 80 image needs 81 by 71. The
   best match is the minimum for squared difference methods and the maximum for the others. */
void cvMatchTemplate(const CvArr* image, const CvArr* templ, CvArr* result, int method);

/* Contours */
float cvCalcEMD2(const CvArr* signature1, const CvArr* signature2, int distance_type,
                 CvDistanceFunction distance_func, const CvArr* cost_matrix, CvArr* flow,
                 float* lower_bound, void* userdata);
/* Nonzero pixels count as foreground. The contours live in storage, so first_contour is valid only
   as long as that is; treat image as overwritten and pass a copy if it is needed later. */
int cvFindContours(CvArr* image, CvMemStorage* storage, CvSeq** first_contour, int header_size,
                   int mode, int method, CvPoint offset);
CvContourScanner cvStartFindContours(CvArr* image, CvMemStorage* storage, int header_size, int mode,
                                     int method, CvPoint offset);
CvSeq* cvFindNextContour(CvContourScanner scanner);
/* Replaces the contour last returned by cvFindNextContour; NULL leaves it out of the result. */
void cvSubstituteContour(CvContourScanner scanner, CvSeq* new_contour);
/* Closes the scan, sets the scanner to NULL and returns the first contour of the finished tree. */
CvSeq* cvEndFindContours(CvContourScanner* scanner);
CvSeq* cvApproxChains(CvSeq* src_seq, CvMemStorage* storage, int method, double parameter,
                      int minimal_perimeter, int recursive);
void cvStartReadChainPoints(CvChain* chain, CvChainPtReader* reader);
CvPoint cvReadChainPoint(CvChainPtReader* reader);

/* Shapes of contours and point sets */
CvSeq* cvApproxPoly(const void* src_seq, int header_size, CvMemStorage* storage, int method,
                    double eps, int recursive);
double cvArcLength(const void* curve, CvSlice slice, int is_closed);
CvRect cvBoundingRect(CvArr* points, int update);
/* With oriented set the sign of the area shows the direction of the contour; otherwise the
   absolute value is returned. */
double cvContourArea(const CvArr* contour, CvSlice slice, int oriented);
CvBox2D cvMinAreaRect2(const CvArr* points, CvMemStorage* storage);
int cvMinEnclosingCircle(const CvArr* points, CvPoint2D32f* center, float* radius);
double cvMatchShapes(const void* object1, const void* object2, int method, double parameter);
/* hull_storage is either a memory storage or a matrix. cvConvexityDefects needs a hull that refers
   to the contour's points, so make it with return_points 0. */
CvSeq* cvConvexHull2(const CvArr* input, void* hull_storage, int orientation, int return_points);
int cvCheckContourConvexity(const CvArr* contour);
CvSeq* cvConvexityDefects(const CvArr* contour, const CvArr* convexhull, CvMemStorage* storage);
/* Needs at least five points. */
CvBox2D cvFitEllipse2(const CvArr* points);
CvRect cvMaxRect(const CvRect* rect1, const CvRect* rect2);
void cvBoxPoints(CvBox2D box, CvPoint2D32f pt[4]);
CvSeq* cvPointSeqFromMat(int seq_kind, const CvArr* mat, CvContour* contour_header,
                         CvSeqBlock* block);
/* Positive inside, negative outside and zero on the edge. With measure_dist 0 only the sign is
   meaningful, otherwise the value is the distance. */
double cvPointPolygonTest(const CvArr* contour, CvPoint2D32f pt, int measure_dist);

/* Histograms */
CvHistogram* cvCreateHist(int dims, int* sizes, int type, float** ranges, int uniform);
/* Uniform ranges need two limits per dimension; otherwise each dimension needs one more boundary
   than it has bins. */
void cvSetHistBinRanges(CvHistogram* hist, float** ranges, int uniform);
CvHistogram* cvMakeHistHeaderForArray(int dims, int* sizes, CvHistogram* hist, float* data,
                                      float** ranges, int uniform);
void cvReleaseHist(CvHistogram** hist);
void cvClearHist(CvHistogram* hist);
void cvGetMinMaxHistValue(const CvHistogram* hist, float* min_value, float* max_value, int* min_idx,
                          int* max_idx);
void cvNormalizeHist(CvHistogram* hist, double factor);
void cvThreshHist(CvHistogram* hist, double threshold);
/* Whether a larger result means more alike depends on method: it does for correlation and
   intersection, but not for chi-square and Bhattacharyya. */
double cvCompareHist(const CvHistogram* hist1, const CvHistogram* hist2, int method);
void cvCopyHist(const CvHistogram* src, CvHistogram** dst);
void cvCalcBayesianProb(CvHistogram** src, int number, CvHistogram** dst);
/* arr holds one single-channel image per histogram dimension. With accumulate 0 the histogram is
   cleared first. */
void cvCalcArrHist(CvArr** arr, CvHistogram* hist, int accumulate, const CvArr* mask);
void cvCalcArrBackProject(CvArr** image, CvArr* dst, const CvHistogram* hist);
void cvCalcArrBackProjectPatch(CvArr** image, CvArr* dst, CvSize range, CvHistogram* hist,
                               int method, double factor);
void cvCalcProbDensity(const CvHistogram* hist1, const CvHistogram* hist2, CvHistogram* dst_hist,
                       double scale);

/* Equalisation, distance transform, thresholds, flood fill */
void cvEqualizeHist(const CvArr* src, CvArr* dst);
void cvDistTransform(const CvArr* src, CvArr* dst, int distance_type, int mask_size,
                     const float* mask, CvArr* labels, int labelType);
/* Returns the threshold used, which matters when the Otsu flag makes the call compute it and
   ignore the argument. */
double cvThreshold(const CvArr* src, CvArr* dst, double threshold, double max_value,
                   int threshold_type);
/* Each pixel's threshold is its neighbourhood mean, plain or weighted, minus param1. block_size
   must be odd and greater than 1. */
void cvAdaptiveThreshold(const CvArr* src, CvArr* dst, double max_value, int adaptive_method,
                         int threshold_type, int block_size, double param1);
/* mask must be two pixels wider and taller than image, so pixel (x, y) is (x + 1, y + 1) in it.
   The fill does not cross its nonzero pixels. */
void cvFloodFill(CvArr* image, CvPoint seed_point, CvScalar new_val, CvScalar lo_diff,
                 CvScalar up_diff, CvConnectedComp* comp, int flags, CvArr* mask);

/* Features: edges, corners, lines, circles */
void cvCanny(const CvArr* image, CvArr* edges, double threshold1, double threshold2,
             int aperture_size);
void cvPreCornerDetect(const CvArr* image, CvArr* corners, int aperture_size);
void cvCornerEigenValsAndVecs(const CvArr* image, CvArr* eigenvv, int block_size,
                              int aperture_size);
void cvCornerMinEigenVal(const CvArr* image, CvArr* eigenval, int block_size, int aperture_size);
void cvCornerHarris(const CvArr* image, CvArr* harris_response, int block_size, int aperture_size,
                    double k);
/* win is half the search window: (5, 5) searches 11 by 11 pixels. corners holds the starting
   guesses and is overwritten with the refined points. */
void cvFindCornerSubPix(const CvArr* image, CvPoint2D32f* corners, int count, CvSize win,
                        CvSize zero_zone, CvTermCriteria criteria);
/* corner_count is the capacity of corners on entry and the number found on return. quality_level
   is relative to the best corner: 0.01 with a best score of 1500 drops those below 15. */
void cvGoodFeaturesToTrack(const CvArr* image, CvArr* eig_image, CvArr* temp_image,
                           CvPoint2D32f* corners, int* corner_count, double quality_level,
                           double min_distance, const CvArr* mask, int block_size, int use_harris,
                           double k);
CvSeq* cvHoughLines2(CvArr* image, void* line_storage, int method, double rho, double theta,
                     int threshold, double param1, double param2, double min_theta,
                     double max_theta);
CvSeq* cvHoughCircles(CvArr* image, void* circle_storage, int method, double dp, double min_dist,
                      double param1, double param2, int min_radius, int max_radius);
/* line receives 4 floats for 2D points and 6 for 3D: a unit direction, then a point on the line. */
void cvFitLine(const CvArr* points, int dist_type, double param, double reps, double aeps,
               float* line);

/* Drawing */
void cvLine(CvArr* img, CvPoint pt1, CvPoint pt2, CvScalar color, int thickness, int line_type,
            int shift);
/* Both corners belong to the rectangle, and a negative thickness fills it. */
void cvRectangle(CvArr* img, CvPoint pt1, CvPoint pt2, CvScalar color, int thickness, int line_type,
                 int shift);
void cvRectangleR(CvArr* img, CvRect r, CvScalar color, int thickness, int line_type, int shift);
/* shift is the number of fractional bits in center and radius: with shift 4, 168 means 10.5. */
void cvCircle(CvArr* img, CvPoint center, int radius, CvScalar color, int thickness, int line_type,
              int shift);
void cvEllipse(CvArr* img, CvPoint center, CvSize axes, double angle, double start_angle,
               double end_angle, CvScalar color, int thickness, int line_type, int shift);
void cvFillConvexPoly(CvArr* img, const CvPoint* pts, int npts, CvScalar color, int line_type,
                      int shift);
/* pts and npts are parallel arrays with one entry per contour. All contours are filled together,
   so one inside another leaves a hole. */
void cvFillPoly(CvArr* img, CvPoint** pts, const int* npts, int contours, CvScalar color,
                int line_type, int shift);
void cvPolyLine(CvArr* img, CvPoint** pts, const int* npts, int contours, int is_closed,
                CvScalar color, int thickness, int line_type, int shift);
/* Changes both points in place to the clipped ends and returns 0 when the line lies wholly
   outside. */
int cvClipLine(CvSize img_size, CvPoint* pt1, CvPoint* pt2);
int cvInitLineIterator(const CvArr* image, CvPoint pt1, CvPoint pt2, CvLineIterator* line_iterator,
                       int connectivity, int left_to_right);

/* Text */
void cvInitFont(CvFont* font, int font_face, double hscale, double vscale, double shear,
                int thickness, int line_type);
/* org is the bottom left corner of the text, not the top left. */
void cvPutText(CvArr* img, const char* text, CvPoint org, const CvFont* font, CvScalar color);
/* text_size does not include the part below the baseline, which is returned separately; add both
   for a background box. */
void cvGetTextSize(const char* text_string, const CvFont* font, CvSize* text_size, int* baseline);
CvScalar cvColorToScalar(double packed_color, int arrtype);
int cvEllipse2Poly(CvPoint center, CvSize axes, int angle, int arc_start, int arc_end, CvPoint* pts,
                   int delta);
/* max_level 0 draws only the given contour, 1 also those after it on the same level, and 2 the
   level below too. A negative thickness fills the interiors. */
void cvDrawContours(CvArr* img, CvSeq* contour, CvScalar external_color, CvScalar hole_color,
                    int max_level, int thickness, int line_type, CvPoint offset);
#ifdef __cplusplus
}
#endif

#endif /* VISLIB_OPENCV_FUNCTIONS_H */
