// CvvImage: a holder of at most one 8-bit image, its members that need no
// paint target (those are in cvvimage_paint.cpp). Every member that replaces
// the held image builds the new one first, so a failure leaves the old one.
#include "vislib.h"

#include <algorithm>

#include "common/image_holder.h"

namespace {

bool IsValidBitsPerPixel(int bitsPerPixel) {
    return bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

// The part of `image` inside `rect` as a new image, or null when the two do
// not overlap.
IplImage* CropCopy(IplImage* image, CvRect rect) {
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = std::min<long long>(0LL + rect.x + rect.width, image->width);
    const int bottom = std::min<long long>(0LL + rect.y + rect.height, image->height);
    if (right <= left || bottom <= top) return nullptr;
    cvSetImageROI(image, cvRect(left, top, right - left, bottom - top));
    IplImage* part = cvCreateImage(cvSize(right - left, bottom - top), image->depth, image->nChannels);
    cvCopy(image, part);
    part->origin = image->origin;
    cvResetImageROI(image);
    return part;
}

}  // namespace

CvvImage::CvvImage() : m_img(nullptr) {}

CvvImage::~CvvImage() { Destroy(); }

void CvvImage::Destroy() { cvReleaseImage(&m_img); }

// Invalid arguments (bits other than 8, 24, 32; a size not positive; an
// origin other than 0 or 1) give false and leave the held image as it is.
bool CvvImage::Create(int width, int height, int bits_per_pixel, int image_origin) {
    if (!IsValidBitsPerPixel(bits_per_pixel) || width <= 0 || height <= 0 ||
        (image_origin != IPL_ORIGIN_TL && image_origin != IPL_ORIGIN_BL))
        return false;
    const int channels = bits_per_pixel / 8;
    const bool keep = m_img && m_img->width == width && m_img->height == height &&
                      m_img->depth == IPL_DEPTH_8U && m_img->nChannels == channels;
    if (!keep) {
        IplImage* image = cvCreateImage(cvSize(width, height), IPL_DEPTH_8U, channels);
        Destroy();
        m_img = image;
    }
    m_img->origin = image_origin;
    return true;
}

bool CvvImage::Load(const char* filename, int desired_color) {
    IplImage* image = cvLoadImage(filename, desired_color);
    if (!image) return false;
    Destroy();
    m_img = image;
    return true;
}

// A rectangle not overlapping the image gives false and keeps the held image.
bool CvvImage::LoadRect(const char* filename, int desired_color, CvRect r) {
    vislib::ImageHolder image(cvLoadImage(filename, desired_color));
    if (!image) return false;
    if (r.width > 0 && r.height > 0) {
        image.reset(CropCopy(image.get(), r));
        if (!image) return false;
    }
    Destroy();
    m_img = image.release();
    return true;
}

bool CvvImage::LoadRect(const char* filename, int desired_color, RECT r) {
    return LoadRect(filename, desired_color, cvRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

bool CvvImage::Save(const char* filename) { return m_img && cvSaveImage(filename, m_img) != 0; }

void CvvImage::CopyOf(CvvImage& image, int desired_color) { CopyOf(image.GetImage(), desired_color); }

// A source that is not an image header changes nothing. The source may be
// the held image itself: the copy is made before the old image goes.
void CvvImage::CopyOf(IplImage* img, int desired_color) {
    if (!img || !CV_IS_IMAGE_HDR(img)) return;
    const CvSize size = cvGetSizeCorrecto(img);
    const bool colour = desired_color > 0 || (desired_color < 0 && img->nChannels > 1);
    vislib::ImageHolder copy(cvCreateImage(size, IPL_DEPTH_8U, colour ? 3 : 1));
    copy->origin = img->origin;
    cvConvertImage(img, copy.get(), 0);
    Destroy();
    m_img = copy.release();
}

void CvvImage::Fill(int color) {
    if (!m_img) return;
    const auto bytes = static_cast<unsigned>(color);
    cvSet(m_img, cvScalar(bytes & 255, (bytes >> 8) & 255, (bytes >> 16) & 255, bytes >> 24));
}

void CvvImage::Show(const char* window) { cvShowImage(window, m_img); }
