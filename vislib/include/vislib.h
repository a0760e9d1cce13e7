/*
 * vislib: image windows, image files, video capture and video writing with
 * the C interface of OpenCV 1.0, over the installed OpenCV 4.
 *
 * Callers compile as C (C99 or later) or as C++. Both see the core's C types
 * (IplImage, CvMat, CvSize ...) with the installed core's layout: C++ from
 * OpenCV's own <opencv2/core/core_c.h>, C from vislib/opencv_c.h, which also
 * declares the C functions the installed core and image-processing libraries
 * export (cvCreateImage, cvCvtColor, cvSmooth, cvThreshold ...). Link with
 * `pkg-config --libs vislib`: this library, the core and image processing.
 *
 * Errors are raised through the core's cvError (code, function, message,
 * file, line); the installed core then throws cv::Exception, which a C++
 * caller may catch. A C program cannot catch it: the process aborts, the
 * error's message on standard error.
 *
 * Threads: the image-file functions (cvLoadImage, cvLoadImageM, cvSaveImage,
 * cvConvertImage, cvGetSizeCorrecto, cvSetJpegQuality) may be called from any
 * thread, also at the same time; a thread's GIF saves do not depend on what
 * other threads save, while the JPEG quality is one for the process. Windows,
 * the key wait, trackbars, mouse callbacks, capture and video writing belong
 * to the main thread (the one running the event loop): call them from it
 * only. CvvImage's Load and Save are image-file calls; its Show and DrawToHDC
 * are window calls.
 */
#ifndef VISLIB_H
#define VISLIB_H

#ifdef __cplusplus
/* The core's C types get their C++ constructors (CvSize(w, h), CvPoint(x, y),
   CvScalar(b, g, r, a), CvScalar from cv::Scalar), which C++ programs of
   OpenCV 1.0 use. The core's header reads this macro when it is first
   included: a caller who includes the core's C header before this one must
   define CV__ENABLE_C_API_CTORS first too. */
#if defined(OPENCV_CORE_TYPES_H) && !defined(CV__ENABLE_C_API_CTORS)
#define VISLIB_CORE_TYPES_WITHOUT_CTORS /* the core came first, without them */
#endif
#ifndef CV__ENABLE_C_API_CTORS
#define CV__ENABLE_C_API_CTORS
#endif
#include <opencv2/core/core_c.h>
#else
#include "vislib/opencv_c.h"
#endif

/* ---- Constants ------------------------------------------------------------ */

/* Loading flags. */
#define CV_LOAD_IMAGE_UNCHANGED  -1
#define CV_LOAD_IMAGE_GRAYSCALE   0
#define CV_LOAD_IMAGE_COLOR       1
#define CV_LOAD_IMAGE_ANYDEPTH    2
#define CV_LOAD_IMAGE_ANYCOLOR    4

/* Conversion flags of cvConvertImage. */
#define CV_CVTIMG_FLIP     1 /* write the rows in reverse order */
#define CV_CVTIMG_SWAP_RB  2 /* exchange channels 0 and 2 */

/* Flags of cvNamedWindow. AUTOSIZE: the window takes the picture's size.
   Without it the user sizes the window and the picture is stretched to it,
   its aspect ratio not kept; the names later OpenCV releases give that
   window (NORMAL, KEEPRATIO, FREERATIO) are accepted and all mean it. */
#define CV_WINDOW_AUTOSIZE   0x1
#define CV_WINDOW_NORMAL     0x0
#define CV_WINDOW_KEEPRATIO  0x0
#define CV_WINDOW_FREERATIO  0x100

/* Parameters of cvSaveImage's list (OpenCV's image-writing parameter values). */
#define CV_IMWRITE_JPEG_QUALITY     1  /* 0..100, for this save only */
#define CV_IMWRITE_PNG_COMPRESSION 16  /* zlib level 0..9 */
#define CV_IMWRITE_PXM_BINARY      32  /* ignored: PxM files are always binary */

/* Mouse events. */
#define CV_EVENT_MOUSEMOVE      0
#define CV_EVENT_LBUTTONDOWN    1
#define CV_EVENT_RBUTTONDOWN    2
#define CV_EVENT_MBUTTONDOWN    3
#define CV_EVENT_LBUTTONUP      4
#define CV_EVENT_RBUTTONUP      5
#define CV_EVENT_MBUTTONUP      6
#define CV_EVENT_LBUTTONDBLCLK  7
#define CV_EVENT_RBUTTONDBLCLK  8
#define CV_EVENT_MBUTTONDBLCLK  9
/* This library's addition: the user closed the window (x, y, flags are 0). */
#define CV_EVENT_WINDOW_CLOSED  10

#define CV_EVENT_FLAG_LBUTTON   1
#define CV_EVENT_FLAG_RBUTTON   2
#define CV_EVENT_FLAG_MBUTTON   4
#define CV_EVENT_FLAG_CTRLKEY   8
#define CV_EVENT_FLAG_SHIFTKEY 16
#define CV_EVENT_FLAG_ALTKEY   32

/* Capture domains: an index is domain + camera number; -1 the first camera that answers. */
#define CV_CAP_ANY    0
#define CV_CAP_VFW  200
#define CV_CAP_V4L  200
#define CV_CAP_V4L2 200

/* Capture properties. */
#define CV_CAP_PROP_POS_MSEC       0
#define CV_CAP_PROP_POS_FRAMES     1
#define CV_CAP_PROP_POS_AVI_RATIO  2
#define CV_CAP_PROP_FRAME_WIDTH    3
#define CV_CAP_PROP_FRAME_HEIGHT   4
#define CV_CAP_PROP_FPS            5
#define CV_CAP_PROP_FOURCC         6
#define CV_CAP_PROP_FRAME_COUNT    7
#define CV_CAP_PROP_FORMAT         8
#define CV_CAP_PROP_MODE           9
#define CV_CAP_PROP_BRIGHTNESS    10
#define CV_CAP_PROP_CONTRAST      11
#define CV_CAP_PROP_SATURATION    12
#define CV_CAP_PROP_HUE           13
#define CV_CAP_PROP_GAIN          14
#define CV_CAP_PROP_CONVERT_RGB   15
/* This library's camera dialogs, opened by cvSetCaptureProperty on a camera.
   The format dialog is what setting CV_CAP_PROP_FORMAT does on a camera: one
   value, named for either use. */
#define CV_CAP_PROP_DIALOG_FORMAT       CV_CAP_PROP_FORMAT
#define CV_CAP_PROP_DIALOG_SOURCE      16
#define CV_CAP_PROP_DIALOG_COMPRESSION 17
#define CV_CAP_PROP_DIALOG_DISPLAY     18

/* The four characters of a codec, packed low byte first. */
#define CV_FOURCC(c1, c2, c3, c4) \
    (((c1) & 255) + (((c2) & 255) << 8) + (((c3) & 255) << 16) + (((c4) & 255) << 24))
/* Both choose Motion JPEG, the codec this library writes by default. */
#define CV_FOURCC_PROMPT   -1
#define CV_FOURCC_DEFAULT  CV_FOURCC('M', 'J', 'P', 'G')

/* ---- Types of this library -------------------------------------------------- */

typedef struct CvCapture CvCapture;         /* opaque; made by cvCreate*Capture */
typedef struct CvVideoWriter CvVideoWriter; /* opaque; made by cvCreateVideoWriter */

typedef void (*CvTrackbarCallback)(int pos);
typedef void (*CvMouseCallback)(int event, int x, int y, int flags, void* param);

/* Hook on the events of every image window's picture area. window_handle is
   what cvGetWindowHandle gives, event_type the toolkit's event type, event the
   toolkit's event. A pre-process hook that sets *was_processed to non-zero
   keeps the library from handling the event; the post-process hook runs after
   the library's handling. The result is ignored. */
typedef int (*CvWin32WindowCallback)(void* window_handle, int event_type, void* event,
                                     int* was_processed);

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Image files ------------------------------------------------------------ */

/* Loads an image file, the reader chosen by the file's first bytes (BMP, JPEG,
   Sun raster, PxM, TIFF, PNG); a file none recognises and whose name ends in
   ".gif" goes to the library's GIF reader. iscolor: CV_LOAD_IMAGE_UNCHANGED
   (-1), or GRAYSCALE/COLOR with ANYDEPTH and ANYCOLOR; EXIF orientation is
   not applied. Returns a new image (origin 0) the caller releases with
   cvReleaseImage, or null when the file cannot be read, is cut short or is
   corrupt (no error). A null or empty name raises -27 "null filename"; a
   result that cannot be allocated (above 2 GiB of pixels, or more than memory
   gives) raises -1 "Inner function failed." and leaves nothing allocated. */
CVAPI(IplImage*) cvLoadImage(const char* filename, int iscolor CV_DEFAULT(CV_LOAD_IMAGE_COLOR));
/* As cvLoadImage, giving a new matrix the caller releases with cvReleaseMat. */
CVAPI(CvMat*) cvLoadImageM(const char* filename, int iscolor CV_DEFAULT(CV_LOAD_IMAGE_COLOR));
/* Saves an 8-bit image or matrix of 1, 3 or 4 channels, the writer chosen by
   the extension (bmp dib jpeg jpg jpe png pbm pgm ppm sr ras tiff tif, any
   case; then gif). A bottom-up image (origin 1) is stored upright. params is
   null or a list of (parameter, value) pairs ended by 0: CV_IMWRITE_JPEG_QUALITY
   sets the quality of this save in place of cvSetJpegQuality's,
   CV_IMWRITE_PNG_COMPRESSION the zlib level of a PNG file; other parameters
   are ignored. C callers may leave params out, as C++ callers do.
   Returns 1 when the whole file was written, else 0. Raises -27 "null
   filename", -15 for other channel counts, -2 "could not save the image"
   when writing fails, -2 "could not find a filter for the specified
   extension". A GIF file holds one image with a 256-entry colour table: a
   grey ramp for one channel, otherwise 3-3-2 bits of red, green and blue
   after a random dither (so two saves of one image may differ); GIF saving
   gives 0 for depths other than 8-bit unsigned and for sides above 65535.
   A file that is there stays as it was until the new one is complete, so a
   save that fails leaves it; a FIFO or device (/dev/stdout) is written in
   place. */
CVAPI(int) cvSaveImage(const char* filename, const CvArr* image,
                       const int* params CV_DEFAULT(0));
#ifndef __cplusplus
/* cvSaveImage(filename, image) or cvSaveImage(filename, image, params). */
#define VISLIB_PICK_THIRD_(a, b, c, chosen, ...) chosen
#define VISLIB_SAVE_IMAGE_2_(filename, image) cvSaveImage((filename), (image), 0)
#define VISLIB_SAVE_IMAGE_3_(filename, image, params) cvSaveImage((filename), (image), (params))
#define cvSaveImage(...) \
    VISLIB_PICK_THIRD_(__VA_ARGS__, VISLIB_SAVE_IMAGE_3_, VISLIB_SAVE_IMAGE_2_, unused)(__VA_ARGS__)
#endif
/* Converts an 8-bit image of 1, 3 or 4 channels into an 8-bit image of 1 or 3
   channels of the same size (flags CV_CVTIMG_FLIP, CV_CVTIMG_SWAP_RB, the swap
   applied to the source's channels); src and dst may be the same. Raises -5
   for other depths or sizes, -15 for other channel counts. */
CVAPI(void) cvConvertImage(const CvArr* src, CvArr* dst, int flags CV_DEFAULT(0));

/* ---- Windows ------------------------------------------------------------------ */

/* Callbacks (trackbars, mouse, the hooks) may destroy any window, their own
   included, and make a window of that name at once; the call that ran the
   callback returns normally. A C++ exception a callback throws reaches the
   caller of the function that ran it: cvSetTrackbarPos, or the cvWaitKey whose
   dispatch ran it, which rethrows it once that dispatch has finished (an
   exception from an event the program's own loop dispatched comes from the
   next cvWaitKey). The windows stay usable. */

/* The windows use the X11 window system whenever an X server is reachable, on
   a Wayland desktop its XWayland, unless QT_QPA_PLATFORM names another. On a
   Wayland session without an X server the compositor alone places windows:
   the window store then keeps each window's size but neither restores nor
   records its place (a place stored by an X11 run is kept for the next one). */

/* Prepares the window system (making the application object when the program
   has none). Returns 0. Every window function does this itself when needed. */
CVAPI(int) cvInitSystem(int argc, char** argv);
/* Starts no thread on this platform; returns 0. */
CVAPI(int) cvStartWindowThread(void);
/* Makes the window "name" (flags: CV_WINDOW_AUTOSIZE, or 0) if it does not
   exist. Returns 1 when the window exists afterwards, 0 on failure. A null
   name raises -27. Place and size come from the window store. */
CVAPI(int) cvNamedWindow(const char* name, int flags CV_DEFAULT(CV_WINDOW_AUTOSIZE));
/* Shows a copy of an 8-bit image of 1, 3 or 4 channels, upright; repaints when
   events are next dispatched. An unknown name or a null image does nothing. */
CVAPI(void) cvShowImage(const char* name, const CvArr* image);
/* Sets the picture area's size; does nothing for an autosize window. */
CVAPI(void) cvResizeWindow(const char* name, int width, int height);
/* Places the frame's top-left corner. Has no effect on a Wayland session
   without an X server, where the compositor places windows. */
CVAPI(void) cvMoveWindow(const char* name, int x, int y);
/* Destroys a window (its place is stored); sends no close notice. Windows
   still open when the program's event loop ends, or the process, are stored
   and destroyed the same way. */
CVAPI(void) cvDestroyWindow(const char* name);
CVAPI(void) cvDestroyAllWindows(void);
/* Dispatches every pending event (the program's forms' too) until a
   character is typed into an image window during the wait (its code: Enter
   13, Esc 27, Backspace 8, Tab 9, others their code point) or, for delay > 0,
   the millisecond tick has moved on by delay (-1). Keys without a character
   and keys typed elsewhere do not end it; closing a window does not end a
   timed wait early. No image window: -1 at once; a wait without delay also
   ends with -1 once the last image window is closed. A quit of the program's
   event loop requested meanwhile ends that loop when the caller returns to it. */
CVAPI(int) cvWaitKey(int delay CV_DEFAULT(0));

/* A trackbar of range 0..count above the window's picture. Returns 1, or 0
   when the window does not exist. */
CVAPI(int) cvCreateTrackbar(const char* trackbar_name, const char* window_name, int* value,
                            int count, CvTrackbarCallback on_change);
/* The trackbar's position, or -1 when not found. */
CVAPI(int) cvGetTrackbarPos(const char* trackbar_name, const char* window_name);
/* Moves the trackbar (limited to its range), updates *value, calls the callback. */
CVAPI(void) cvSetTrackbarPos(const char* trackbar_name, const char* window_name, int pos);
/* Mouse events in picture pixels, and CV_EVENT_WINDOW_CLOSED when the user closes the window. */
CVAPI(void) cvSetMouseCallback(const char* window_name, CvMouseCallback on_mouse,
                               void* param CV_DEFAULT(0));
/* The picture area's native handle (a QWidget*), null for an unknown name. */
CVAPI(void*) cvGetWindowHandle(const char* name);
/* The name of the window whose handle this is, null when unknown. Owned by the library. */
CVAPI(const char*) cvGetWindowName(void* window_handle);
/* Hooks on image-window events (see CvWin32WindowCallback); null removes the hook. */
CVAPI(void) cvSetPreprocessFuncWin32(CvWin32WindowCallback callback);
CVAPI(void) cvSetPostprocessFuncWin32(CvWin32WindowCallback callback);

/* ---- Capture ------------------------------------------------------------------ */

/* Opens camera "index" (n or 200 + n, /dev/video<n>, n below 100; -1 the
   first of them that delivers a frame). That frame is the first one handed
   out. Null when none opens. Release with cvReleaseCapture. */
CVAPI(CvCapture*) cvCreateCameraCapture(int index);
/* Opens a video file. Null when it is missing, not a video, or undecodable. */
CVAPI(CvCapture*) cvCreateFileCapture(const char* filename);
/* Grabs the next frame: 1 when one was grabbed, else 0. */
CVAPI(int) cvGrabFrame(CvCapture* capture);
/* The frame grabbed last: 8-bit BGR, 3 channels, bottom-up (origin 1), owned
   by the capture and valid until the next grab or the release. Null when none. */
CVAPI(IplImage*) cvRetrieveFrame(CvCapture* capture);
/* Grab then retrieve; null at the end of the stream (and after it). */
CVAPI(IplImage*) cvQueryFrame(CvCapture* capture);
/* Releases the capture and clears *capture; null-safe. */
CVAPI(void) cvReleaseCapture(CvCapture** capture);
/* A property of the capture; unknown properties read 0. Cameras answer
   FRAME_WIDTH, FRAME_HEIGHT, FPS and FOURCC as the device streams. */
CVAPI(double) cvGetCaptureProperty(CvCapture* capture, int property_id);
/* On files, seeks (POS_MSEC, POS_FRAMES, POS_AVI_RATIO). On cameras, 8, 16, 17
   and 18 open the format, source, compression and display dialogs modally and
   return non-zero when the dialog ran; before the first frame, FRAME_WIDTH and
   FRAME_HEIGHT ask the device for that size (it takes the nearest it offers)
   and return 1; anything else changes nothing, 0. */
CVAPI(int) cvSetCaptureProperty(CvCapture* capture, int property_id, double value);

/* ---- Video writing ------------------------------------------------------------ */

/* Opens a video file for the codec fourcc at fps and frame_size, in the
   container its name's extension chooses; null when it cannot, or when the
   container has no place for the codec (QuickTime's in AVI). Black and white
   are stored as the range the file says it holds (full in Motion JPEG, 16 to
   235 in the MPEG codecs), so readers give back 0 and 255. fps is from one
   frame an hour (1/3600) to 65535, and no more than the container's clock
   counts (AVI and Matroska: 1000 a second); MPEG-1 and MPEG-2 take only their
   standard rates. The file is written beside the name and takes its place
   only when cvReleaseVideoWriter has finished it (a device or FIFO is written
   in place). Nothing of FFmpeg's own is printed on stderr unless the
   environment variable VISLIB_FFMPEG_LOG names a level ("error", "warning",
   "info", "verbose", "debug"; any other value but "" and "0": "info"). */
CVAPI(CvVideoWriter*) cvCreateVideoWriter(const char* filename, int fourcc, double fps,
                                          CvSize frame_size, int is_color CV_DEFAULT(1));
/* Writes one frame of the writer's size (a bottom-up frame is stored upright):
   1 once its bytes are in the file; 0 for a frame of the wrong kind (the file
   goes on), and 0 from the first frame that could not be stored (a full disk,
   /dev/full) for every later frame too: the file then lacks that frame. */
CVAPI(int) cvWriteFrame(CvVideoWriter* writer, const IplImage* image);
/* Finishes the file, releases the writer and clears *writer; null-safe. A file
   that lacks a frame or whose end could not be written is removed, and a file
   that was there under the name stays as it was. */
CVAPI(void) cvReleaseVideoWriter(CvVideoWriter** writer);

/* ---- This library's additions ------------------------------------------------ */

/* Width and height of a matrix (columns, rows; both > 0) or of an image (of
   its region of interest when set). Anything else, null included, raises -5
   "Array should be CvMat or IplImage" and gives 0 x 0. */
CVAPI(CvSize) cvGetSizeCorrecto(const CvArr* arr);
/* Sets the quality of later JPEG saves (default 95); libjpeg limits it to 1..100. */
CVAPI(void) cvSetJpegQuality(int quality);

/* ---- Short-hands of OpenCV 1.0's headers ------------------------------------- */

/* Names OpenCV 1.0's headers gave callers; macros, so nothing more is
   exported. */
#define cvCaptureFromFile  cvCreateFileCapture
#define cvCaptureFromAVI   cvCaptureFromFile
#define cvCaptureFromCAM   cvCreateCameraCapture
#define cvCreateAVIWriter  cvCreateVideoWriter
#define cvWriteToAVI       cvWriteFrame
/* OpenCV 1.0 kept a list of folders to search; files here are found by the
   name given. */
#define cvAddSearchPath(path)  ((void)(path))

#define cvvInitSystem      cvInitSystem
#define cvvNamedWindow     cvNamedWindow
#define cvvShowImage       cvShowImage
#define cvvResizeWindow    cvResizeWindow
#define cvvDestroyWindow   cvDestroyWindow
#define cvvCreateTrackbar  cvCreateTrackbar
#define cvvLoadImage(name)  cvLoadImage((name), 1)
#define cvvSaveImage       cvSaveImage
#define cvvAddSearchPath   cvAddSearchPath
#define cvvWaitKey(name)   cvWaitKey(0)
#define cvvWaitKeyEx(name, delay)  cvWaitKey(delay)
#define cvvConvertImage    cvConvertImage
#define HG_AUTOSIZE        CV_WINDOW_AUTOSIZE
#define set_preprocess_func   cvSetPreprocessFuncWin32
#define set_postprocess_func  cvSetPostprocessFuncWin32

/* Two short-hands of OpenCV 1.0's core that the installed one's C header
   lacks. CV_RGB gives the colour as a scalar of blue, green, red, 0. In C++
   it is spelt exactly as the installed <opencv2/imgproc.hpp> spells it, so
   either header may come first; the cv::Scalar it makes becomes a CvScalar
   where one is expected, through the constructors enabled above. When the
   core's C header came first without them, CV_RGB makes the CvScalar itself
   (and <opencv2/imgproc.hpp> included after this header then redefines it). */
#ifndef CV_RGB
#if !defined(__cplusplus) || defined(VISLIB_CORE_TYPES_WITHOUT_CTORS)
#define CV_RGB(r, g, b)  cvScalar((b), (g), (r), 0)
#else
#define CV_RGB(r, g, b)  cv::Scalar((b), (g), (r), 0)
#endif
#endif
#ifndef cvCopyImage
#define cvCopyImage(src, dst)  cvCopy((src), (dst), 0)
#endif
/* More of OpenCV 1.0's names that the installed core and image processing
   no longer give: channels split and merged, and a histogram's bins. */
#ifndef cvCvtPixToPlane
#define cvCvtPixToPlane  cvSplit
#define cvCvtPlaneToPix  cvMerge
#endif
#ifndef cvQueryHistValue_1D
#define cvQueryHistValue_1D(hist, idx0)  ((float)cvGetReal1D((hist)->bins, (idx0)))
#define cvQueryHistValue_2D(hist, idx0, idx1)  ((float)cvGetReal2D((hist)->bins, (idx0), (idx1)))
#define cvQueryHistValue_3D(hist, idx0, idx1, idx2) \
    ((float)cvGetReal3D((hist)->bins, (idx0), (idx1), (idx2)))
#define cvQueryHistValue_nD(hist, idx)  ((float)cvGetRealND((hist)->bins, (idx)))
#define cvGetHistValue_1D(hist, idx0)  ((float*)cvPtr1D((hist)->bins, (idx0), 0))
#define cvGetHistValue_2D(hist, idx0, idx1)  ((float*)cvPtr2D((hist)->bins, (idx0), (idx1), 0))
#define cvGetHistValue_3D(hist, idx0, idx1, idx2) \
    ((float*)cvPtr3D((hist)->bins, (idx0), (idx1), (idx2), 0))
#define cvGetHistValue_nD(hist, idx)  ((float*)cvPtrND((hist)->bins, (idx), 0, 1, 0))
#endif

#ifdef __cplusplus
}

class QPainter;
/* The paint target and the rectangle CvvImage's painting members take. Their
   names are those of the Windows types these members took in OpenCV 1.0, and
   are part of the members' exported symbols; C++ callers only see them. */
typedef struct CvPaintTarget* HDC;
/* A plain rectangle: left, top inclusive; right, bottom exclusive. */
typedef struct RECT { int left, top, right, bottom; } RECT;

/* What HDC points to: a painter the caller has begun on a widget or image and
   keeps for the call, e.g. in a paint event
       QPainter painter(widget); CvPaintTarget target{&painter};
       image.DrawToHDC(&target, &rect);
   A null target or painter paints nothing. */
struct CvPaintTarget {
    QPainter* painter;
};

/* Holds at most one image, released by Destroy and the destructor. */
class CvvImage {
public:
    CvvImage();
    ~CvvImage();

    /* An 8-bit image of bits_per_pixel / 8 channels (8, 24 or 32); keeps the
       held image when it already has that size and format. True when an image
       is held afterwards. */
    bool Create(int width, int height, int bits_per_pixel, int image_origin = 0);
    /* Loads through cvLoadImage; on success replaces the held image. */
    bool Load(const char* filename, int desired_color = 1);
    /* Loads, then keeps the part inside r (clipped); an empty r keeps all. */
    bool LoadRect(const char* filename, int desired_color, CvRect r);
    bool LoadRect(const char* filename, int desired_color, RECT r);
    /* Saves through cvSaveImage; false when no image is held. */
    bool Save(const char* filename);
    /* Holds a converted copy: desired_color 0 grey, > 0 colour, < 0 as the source is. */
    void CopyOf(CvvImage& image, int desired_color = -1);
    void CopyOf(IplImage* img, int desired_color = -1);
    IplImage* GetImage() { return m_img; }
    void Destroy(void);

    int Width() { return !m_img ? 0 : !m_img->roi ? m_img->width : m_img->roi->width; }
    int Height() { return !m_img ? 0 : !m_img->roi ? m_img->height : m_img->roi->height; }
    int Bpp() { return m_img ? (m_img->depth & 255) * m_img->nChannels : 0; }

    /* Fills the held image with the colour whose bytes, lowest first, are blue,
       green, red (and a fourth channel). */
    void Fill(int color);

    /* Shows the held image in the window "window" (cvShowImage). */
    void Show(const char* window);
    /* Paints the part of the held image from (from_x, from_y), width x height
       (clipped to the image), at (x, y) of the paint target, unscaled and
       upright. Nothing without an image or a paint target. */
    void Show(HDC dc, int x, int y, int width, int height, int from_x = 0, int from_y = 0);
    /* Paints the whole held image, upright, scaled without smoothing into
       *pDstRect of the paint target. Nothing without an image, a target or a
       rectangle. */
    void DrawToHDC(HDC hDCDst, RECT* pDstRect);

protected:
    IplImage* m_img;
};
#endif /* __cplusplus */

#endif /* VISLIB_H */
