/*
 * Puts a region of a pixel buffer on a drawable by way of one XImage that is kept between calls.
 * Present clips the region, has Reserve provide an image at least as large as the whole buffer,
 * copies the region into it and sends that part. Buffer, image and drawable share one coordinate
 * system, so the same x and y serve all three. The image lives either in a shared segment or in
 * malloc memory, and the shared flag decides how it is sent and how it is released.
 */
#include "framework/graphics/platform/X11Presenter.h"

#include "framework/graphics/platform/X11ErrorTrap.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace iplug::igraphics::platform {

// An extension that answers does not prove that memory can be shared; CreateSharedImage finds that
// out and may clear sharedAllowed.
X11Presenter::X11Presenter(Display* display, Visual* visual, int depth, bool allowSharedMemory)
    : display(display), visual(visual), depth(depth), sharedAllowed(allowSharedMemory && XShmQueryExtension(display)) {}

// Release may send requests, so the connection must still be open here.
X11Presenter::~X11Presenter() {
    Release();
}

void X11Presenter::Present(Drawable drawable, GC gc, const PixelsView& pixels, int x, int y, int w, int h) {
    // The stride counts pixels, not bytes.
    if (!pixels.pixels || pixels.width <= 0 || pixels.height <= 0 || pixels.stride < pixels.width) return;
    // With x = -10 and w = 50 the region becomes 0 to 40: the part off the edge is cut, not
    // shifted.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, pixels.width), y1 = std::min(y + h, pixels.height);
    if (x1 <= x0 || y1 <= y0) return;
    if (!Reserve(pixels.width, pixels.height)) return;
    Copy(pixels, x0, y0, x1 - x0, y1 - y0);
    if (shared) {
        XShmPutImage(display, drawable, gc, image, x0, y0, x0, y0, x1 - x0, y1 - y0, False);
        // The server reads the segment after the request; the next copy must not overtake it.
        XSync(display, False);
    } else {
        XPutImage(display, drawable, gc, image, x0, y0, x0, y0, x1 - x0, y1 - y0);
        XFlush(display);
    }
}

bool X11Presenter::Reserve(int width, int height) {
    if (image && image->width >= width && image->height >= height) return true;
    // Grow in steps so that a window dragged larger does not reallocate on every frame.
    if (image) {
        // Both sides grow by a quarter or to the request, whichever is larger: an 800x600 image
        // asked for 810x600 becomes 1000x750. This must be worked out before Release drops the old
        // image.
        width = std::max(width, image->width + image->width / 4);
        height = std::max(height, image->height + image->height / 4);
    }
    Release();
    if (sharedAllowed && CreateSharedImage(width, height)) return true;
    return CreatePlainImage(width, height);
}

bool X11Presenter::CreateSharedImage(int width, int height) {
    segment = {};
    // The image keeps a pointer to this member, so the segment has to stay in place as long as the
    // image does.
    segment.shmid = -1;
    XImage* created = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &segment, width, height);
    if (!created) return false;
    segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(created->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(created);
        sharedAllowed = false;
        return false;
    }
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    bool attached = false;
    // shmat reports failure as -1, not as null.
    if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
        created->data = segment.shmaddr;
        segment.readOnly = False;
        // A server on another machine or in another IPC namespace refuses the segment.
        X11ErrorTrap trap(display);
        // A refusal arrives later as a protocol error, so Sync has to wait for it. That also
        // settles the server's attachment before the segment is marked for removal below.
        attached = XShmAttach(display, &segment) && !trap.Sync();
    }
    // Marked for removal now: the segment disappears once both sides detach, even after a crash.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
        created->data = nullptr;
        XDestroyImage(created);
        segment = {};
        // One failure turns sharing off for this presenter, so later calls to Reserve go straight
        // to the plain image.
        sharedAllowed = false;
        return false;
    }
    image = created;
    shared = true;
    return true;
}

bool X11Presenter::CreatePlainImage(int width, int height) {
    XImage* created = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!created) return false;
    // XDestroyImage releases the data with free().
    created->data = static_cast<char*>(std::malloc(static_cast<size_t>(created->bytes_per_line) * height));
    if (!created->data) {
        XDestroyImage(created);
        return false;
    }
    image = created;
    shared = false;
    return true;
}

void X11Presenter::Release() {
    if (!image) return;
    if (shared) {
        XShmDetach(display, &segment);
        // The server handles the detach before our own mapping goes.
        XSync(display, False);
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(segment.shmaddr);
        segment = {};
    } else {
        XDestroyImage(image);
    }
    image = nullptr;
    shared = false;
}

void X11Presenter::Copy(const PixelsView& pixels, int x, int y, int w, int h) {
    const bool hostLsbFirst = std::endian::native == std::endian::little;
    // Whole pixels can be stored only if the image has the buffer's 0xRRGGBB layout in the host's
    // byte order.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff && (image->byte_order == LSBFirst) == hostLsbFirst;
    for (int row = y; row < y + h; ++row) {
        const uint32_t* src = pixels.pixels + static_cast<size_t>(row) * pixels.stride + x;
        if (direct) {
            auto* dst = reinterpret_cast<uint32_t*>(image->data + static_cast<size_t>(row) * image->bytes_per_line) + x;
            // The top byte is dropped, not blended.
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
                    // Rounds 0..255 to the mask's range: for mask 0xf800 the shift is 11 and max
                    // is 31, so 128 becomes 16 and lands as 0x8000.
                    return ((v * max + 127) / 255) << shift;
                };
                XPutPixel(image, x + i, row,
                          scale(r, image->red_mask) | scale(g, image->green_mask) | scale(b, image->blue_mask));
            }
        }
    }
}

}  // namespace iplug::igraphics::platform
