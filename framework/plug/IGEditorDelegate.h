#pragma once
#include "framework/plug/IEditorDelegate.h"

namespace iplug {
namespace igraphics {
class IGraphics;
}

// The editor side of a plug-in: its drawing surface while an editor is open.
class IGEditorDelegate : public IEditorDelegate {
public:
    // The open editor's surface, or null while no editor is open.
    igraphics::IGraphics* GetUI() const { return mGraphics; }

protected:
    igraphics::IGraphics* mGraphics = nullptr;
};

}  // namespace iplug
