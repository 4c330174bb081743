#include "framework/graphics/platform/X11Presenter.h"

#include "framework/graphics/platform/X11ErrorTrap.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace iplug::igraphics::platform {

X11Presenter::X11Presenter(Display* display, Visual* visual, int depth, bool allowSharedMemory)
    : display_(display),
      visual_(visual),
      depth_(depth),
      sharedAllowed_(allowSharedMemory && XShmQueryExtension(display)) {}

X11Presenter::~X11Presenter() {
    Release();
}

void X11Presenter::Present(Drawable drawable, GC gc, const PixelsView& pixels, int x, int y, int w, int h) {
    if (!pixels.pixels || pixels.width <= 0 || pixels.height <= 0 || pixels.stride < pixels.width) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, pixels.width), y1 = std::min(y + h, pixels.height);
    if (x1 <= x0 || y1 <= y0) return;
    if (!Reserve(pixels.width, pixels.height)) return;
    Copy(pixels, x0, y0, x1 - x0, y1 - y0);
    if (shared_) {
        XShmPutImage(display_, drawable, gc, image_, x0, y0, x0, y0, x1 - x0, y1 - y0, False);
        // The server reads the segment after the request; the next copy must not overtake it.
        XSync(display_, False);
    } else {
        XPutImage(display_, drawable, gc, image_, x0, y0, x0, y0, x1 - x0, y1 - y0);
        XFlush(display_);
    }
}

bool X11Presenter::Reserve(int width, int height) {
    if (image_ && image_->width >= width && image_->height >= height) return true;
    // Grow in steps so that a window dragged larger does not reallocate on every frame.
    if (image_) {
        width = std::max(width, image_->width + image_->width / 4);
        height = std::max(height, image_->height + image_->height / 4);
    }
    Release();
    if (sharedAllowed_ && CreateSharedImage(width, height)) return true;
    return CreatePlainImage(width, height);
}

bool X11Presenter::CreateSharedImage(int width, int height) {
    segment_ = {};
    segment_.shmid = -1;
    XImage* image = XShmCreateImage(display_, visual_, depth_, ZPixmap, nullptr, &segment_, width, height);
    if (!image) return false;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image);
        sharedAllowed_ = false;
        return false;
    }
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    bool attached = false;
    if (segment_.shmaddr != reinterpret_cast<char*>(-1)) {
        image->data = segment_.shmaddr;
        segment_.readOnly = False;
        // A server on another machine or in another IPC namespace refuses the segment.
        X11ErrorTrap trap(display_);
        attached = XShmAttach(display_, &segment_) && !trap.Sync();
    }
    // Marked for removal now: the segment disappears once both sides detach, even after a crash.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        segment_ = {};
        sharedAllowed_ = false;
        return false;
    }
    image_ = image;
    shared_ = true;
    return true;
}

bool X11Presenter::CreatePlainImage(int width, int height) {
    XImage* image = XCreateImage(display_, visual_, depth_, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image) return false;
    // XDestroyImage releases the data with free().
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
    if (!image->data) {
        XDestroyImage(image);
        return false;
    }
    image_ = image;
    shared_ = false;
    return true;
}

void X11Presenter::Release() {
    if (!image_) return;
    if (shared_) {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        image_->data = nullptr;
        XDestroyImage(image_);
        shmdt(segment_.shmaddr);
        segment_ = {};
    } else {
        XDestroyImage(image_);
    }
    image_ = nullptr;
    shared_ = false;
}

void X11Presenter::Copy(const PixelsView& pixels, int x, int y, int w, int h) {
    const bool hostLsbFirst = std::endian::native == std::endian::little;
    const bool direct = image_->bits_per_pixel == 32 && image_->red_mask == 0xff0000 && image_->green_mask == 0xff00 &&
                        image_->blue_mask == 0xff && (image_->byte_order == LSBFirst) == hostLsbFirst;
    for (int row = y; row < y + h; ++row) {
        const uint32_t* src = pixels.pixels + static_cast<size_t>(row) * pixels.stride + x;
        if (direct) {
            auto* dst =
                reinterpret_cast<uint32_t*>(image_->data + static_cast<size_t>(row) * image_->bytes_per_line) + x;
            for (int i = 0; i < w; ++i) dst[i] = src[i] & 0xffffffu;
        } else {
            // Unusual servers (other byte order, other masks): let Xlib place each pixel.
            for (int i = 0; i < w; ++i) {
                const uint32_t p = src[i];
                const unsigned long r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                auto scale = [](unsigned long v, unsigned long mask) {
                    if (!mask) return 0ul;
                    const int shift = std::countr_zero(mask);
                    const unsigned long max = mask >> shift;
                    return ((v * max + 127) / 255) << shift;
                };
                XPutPixel(image_, x + i, row,
                          scale(r, image_->red_mask) | scale(g, image_->green_mask) | scale(b, image_->blue_mask));
            }
        }
    }
}

}  // namespace iplug::igraphics::platform
