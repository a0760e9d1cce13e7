// CvvImage: a holder of at most one image (members not yet written).
#include "vislib.h"

CvvImage::CvvImage() : m_img(nullptr) {}
CvvImage::~CvvImage() { Destroy(); }
void CvvImage::Destroy() { cvReleaseImage(&m_img); }
bool CvvImage::Create(int, int, int, int) { return false; }
bool CvvImage::Load(const char*, int) { return false; }
bool CvvImage::LoadRect(const char*, int, CvRect) { return false; }
bool CvvImage::LoadRect(const char*, int, RECT) { return false; }
bool CvvImage::Save(const char*) { return false; }
void CvvImage::CopyOf(CvvImage&, int) {}
void CvvImage::CopyOf(IplImage*, int) {}
void CvvImage::Fill(int) {}
void CvvImage::Show(const char*) {}
