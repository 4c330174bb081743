#pragma once
#include <functional>

#include "framework/plug/IEditorDelegate.h"

namespace iplug {
namespace igraphics {
class IGraphics;
}

// The editor side of a plug-in: how its drawing surface is made and laid out, and the surface while
// an editor is open.
class IGEditorDelegate : public IEditorDelegate {
public:
    std::function<igraphics::IGraphics*()> mMakeGraphicsFunc;
    std::function<void(igraphics::IGraphics*)> mLayoutFunc;

    // The open editor's surface, or null while no editor is open.
    igraphics::IGraphics* GetUI() const { return mGraphics; }
    // The monitor scale of the open editor; 1 without one.
    virtual float GetScreenScale() const { return 1.0f; }

protected:
    igraphics::IGraphics* mGraphics = nullptr;
};

}  // namespace iplug
